import QtQuick
import "kit"

// The "Send Message" panel. Layout only: ctl (MessageController) checks and sends.
Item {
    id: root
    property var ctl
    anchors.fill: parent

    Backdrop { ctl: root.ctl; dim: 0.5 }

    Panel {
        id: panel
        width: 540
        bodyHeight: 180
        x: root.width / 2 - width / 2
        y: root.height * 0.33 - height / 2
        title: "Send Message"
        onCloseClicked: root.ctl.closePressed()

        Image { x: 14; y: 22; width: 44; height: 44; source: "qrc:/icons/iconEdit.png" }
        Rectangle {
            x: 66; y: 14; width: 360; height: 60; radius: 10
            color: Qt.rgba(0, 0, 0, 0.35)
            TextInput {
                id: field
                objectName: "messageField"
                visible: root.ctl.fieldShown
                anchors.fill: parent; anchors.margins: 8
                color: "white"; font.pixelSize: 36
                focus: true
                inputMethodHints: Qt.ImhNoPredictiveText
                text: root.ctl.text
                onTextEdited: { root.ctl.text = text; if (text !== root.ctl.text) text = root.ctl.text }
                onAccepted: root.ctl.returnPressed()
                Text { visible: field.text.length === 0; text: "Type something..."; color: Qt.rgba(1, 1, 1, 0.5); font.pixelSize: 36 }
            }
        }
        ImageButton {
            objectName: "sendBtn"
            x: 440; y: 12; width: 64; height: 64
            crossFallback: false
            opacity: root.ctl.canSend ? 1 : 0.35
            enabled: root.ctl.canSend
            normalSource: "qrc:/gfx/acceptBtnD.png"; pressedSource: "qrc:/gfx/acceptBtnO.png"
            onClicked: root.ctl.sendPressed()
        }
        Rectangle {
            x: 66; y: 100; width: 360; height: 56; radius: 28
            color: root.ctl.teamChat ? Qt.rgba(0, 0.5, 1, 0.45) : Qt.rgba(1, 0, 0, 0.5)
            Text { objectName: "audienceLabel"; anchors.centerIn: parent; text: root.ctl.audienceLabel; color: "white"; font.bold: true; font.pixelSize: 28 }
        }
        ImageButton {
            objectName: "audienceBtn"
            x: 440; y: 96; width: 64; height: 64
            normalSource: "qrc:/gfx/chatOptionsBtnD.png"; pressedSource: "qrc:/gfx/chatOptionsBtnO.png"
            onClicked: root.ctl.toggleAudience()
        }
    }
}
