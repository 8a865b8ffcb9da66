import QtQuick
import "../kit"
import ".."

// "New Note": the title field, the body box, the six note icons, Submit and the hint.
Item {
    id: root
    property var ctl
    anchors.fill: parent

    Backdrop { visible: root.ctl.canOpen; ctl: root.ctl; dim: 0.5 }

    Panel {
        id: panel
        visible: root.ctl.canOpen
        width: 560
        bodyHeight: 760 - barHeight
        x: root.width / 2 - width / 2
        y: root.height / 2 - height / 2
        title: "New Note"
        onCloseClicked: root.ctl.closePressed()

        MouseArea { anchors.fill: parent; onClicked: titleField.input.focus = false }

        Column {
            width: parent.width
            y: 16
            spacing: 16

            Item {
                width: 500; height: 80
                anchors.horizontalCenter: parent.horizontalCenter
                LoginField {
                    id: titleField
                    objectName: "noteTitle"
                    anchors.fill: parent
                    visible: root.ctl.fieldsVisible
                    placeholder: "Note Title..."
                    fontSize: 32
                    hints: Qt.ImhNoPredictiveText
                    enterKey: Qt.EnterKeyDone
                    onEdited: function (t) { root.ctl.titleEdited(t) }
                    onReturned: root.ctl.titleReturn()
                }
            }

            Rectangle {
                width: 500; height: 250
                anchors.horizontalCenter: parent.horizontalCenter
                radius: 16
                color: Qt.rgba(1, 1, 1, 0.12); border.color: Qt.rgba(1, 1, 1, 0.25)
                Flickable {
                    id: bodyScroll
                    visible: root.ctl.fieldsVisible
                    x: 16; y: 12; width: parent.width - 32; height: parent.height - 24
                    contentWidth: width; contentHeight: bodyInput.contentHeight
                    flickableDirection: Flickable.VerticalFlick
                    clip: true
                    TextEdit {
                        id: bodyInput
                        objectName: "bodyInput"
                        width: bodyScroll.width; height: Math.max(bodyScroll.height, contentHeight)
                        wrapMode: TextEdit.Wrap
                        color: "white"; font.pixelSize: 26
                        inputMethodHints: Qt.ImhNoPredictiveText
                        onTextChanged: root.ctl.bodyEdited(text)
                        onCursorRectangleChanged: {
                            if (cursorRectangle.y + cursorRectangle.height > bodyScroll.contentY + bodyScroll.height)
                                bodyScroll.contentY = cursorRectangle.y + cursorRectangle.height - bodyScroll.height
                            else if (cursorRectangle.y < bodyScroll.contentY)
                                bodyScroll.contentY = cursorRectangle.y
                        }
                        Text {
                            objectName: "bodyHint"
                            visible: bodyInput.text.length === 0
                            text: "Note body..."
                            color: Qt.rgba(1, 1, 1, 0.45); font.pixelSize: 26
                        }
                    }
                }
            }

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 12
                Repeater {
                    model: 6
                    delegate: Rectangle {
                        id: tile
                        required property int index
                        readonly property int number: index + 1
                        objectName: "icon" + number
                        width: 72; height: 72; radius: 12
                        color: root.ctl.icon === number ? Qt.rgba(0.2, 1, 0.2, 0.35) : Qt.rgba(1, 1, 1, 0.08)
                        border.color: Qt.rgba(1, 1, 1, 0.3); border.width: 1
                        Image {
                            anchors.centerIn: parent
                            width: 56; height: 56
                            source: "qrc:/icons/noteIcon" + tile.number + ".png"
                            fillMode: Image.PreserveAspectFit
                        }
                        MouseArea {
                            anchors.fill: parent
                            property point start
                            onPressed: function (m) { start = mapToItem(root, m.x, m.y) }
                            onReleased: function (m) {
                                var p = mapToItem(root, m.x, m.y)
                                root.ctl.iconReleased(tile.number, start.x, start.y, p.x, p.y, containsMouse)
                            }
                        }
                    }
                }
            }

            Text {
                objectName: "hint"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Tap items to change message details"
                color: Qt.rgba(1, 1, 1, 0.8); font.pixelSize: 24
            }

            Pill {
                objectName: "submit"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 260; height: 70
                label: "Submit"
                onClicked: root.ctl.submitPressed()
            }
        }
    }
    Busy { visible: root.ctl.busy }

    Connections {
        target: root.ctl
        function onKeyboardHidden() { titleField.input.focus = false; bodyInput.focus = false; Qt.inputMethod.hide() }
        function onFocusRequested(field) {
            if (field === "title") titleField.input.forceActiveFocus()
            else bodyInput.forceActiveFocus()
        }
    }
}
