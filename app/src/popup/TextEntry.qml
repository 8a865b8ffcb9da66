import QtQuick
import "kit"

// The text prompt: description, an entry row with the field and the accept button.
Item {
    id: root
    property var ctl
    anchors.fill: parent
    readonly property real centreY: 0.33 * height

    Backdrop { ctl: root.ctl; dim: 0.5 }

    Panel {
        id: panel
        width: 540
        x: root.width / 2 - width / 2
        y: root.centreY - height / 2
        title: root.ctl.title
        bodyHeight: Math.min(220 + description.height, 540)
        onCloseClicked: root.ctl.closePressed()

        // The description ends on the panel's centre line.
        Text {
            id: description
            objectName: "description"
            width: 480
            x: (parent.width - width) / 2
            y: Math.max(10, panel.height / 2 - panel.barHeight - height)
            text: root.ctl.description
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: "white"
            font.pixelSize: 28
        }

        Item {
            id: row
            objectName: "entryRow"
            width: 480; height: 70
            x: (parent.width - width) / 2
            y: description.y + description.height + 70 - height / 2

            Rectangle { anchors.fill: parent; radius: 16; color: Qt.rgba(1, 1, 1, 0.12); border.color: Qt.rgba(1, 1, 1, 0.25) }
            Image {
                x: 14; anchors.verticalCenter: parent.verticalCenter
                width: 36; height: 36
                source: "qrc:/icons/iconEdit.png"
            }
            TextInput {
                id: field
                objectName: "field"
                x: (parent.width - width) / 2 - 15
                anchors.verticalCenter: parent.verticalCenter
                width: 350; height: 50
                verticalAlignment: TextInput.AlignVCenter
                visible: root.ctl.fieldVisible
                color: "white"
                font.pixelSize: 36
                clip: true
                inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase | Qt.ImhPreferLatin
                EnterKey.type: Qt.EnterKeyDone
                focus: true
                onTextEdited: {
                    var kept = root.ctl.input(text, true)
                    if (kept !== text) { text = kept; cursorPosition = text.length }
                }
                onAccepted: { root.ctl.input(text, false); root.ctl.returnPressed(text) }
                Text {
                    anchors.fill: parent
                    verticalAlignment: Text.AlignVCenter
                    visible: field.text.length === 0 && field.visible
                    text: "Type something..."
                    color: Qt.rgba(1, 1, 1, 0.45)
                    font.pixelSize: 36
                }
                Component.onCompleted: forceActiveFocus()
            }
            ImageButton {
                objectName: "acceptBtn"
                width: 50; height: 50
                x: row.width / 2 + 200 - width / 2
                anchors.verticalCenter: parent.verticalCenter
                enabled: root.ctl.acceptEnabled
                opacity: enabled ? 1 : 0.35
                crossFallback: false
                fallbackColor: "#5aa81c"
                normalSource: "qrc:/gfx/acceptBtnD.png"
                pressedSource: "qrc:/gfx/acceptBtnO.png"
                onClicked: root.ctl.acceptPressed(field.text)
            }
        }
    }

    Binding { target: root.ctl; property: "bodyHeight"; value: panel.bodyHeight }
    Connections {
        target: root.ctl
        function onFocusRequested(focus) {
            if (focus) field.forceActiveFocus()
            else field.focus = false
        }
    }
}
