import QtQuick
import "kit"

// The message box. Layout only: what a press does is decided by ctl (AlertController).
Item {
    id: root
    property var ctl
    anchors.fill: parent
    readonly property bool hasPills: ctl.hasButton1 || ctl.hasButton2

    Backdrop { ctl: root.ctl; dim: 0.5 }

    Panel {
        id: panel
        width: 480
        x: root.width / 2 - width / 2
        y: root.height / 2 - height / 2
        title: root.ctl.title
        bodyHeight: Math.min(120 + message.height, 600) + (root.hasPills ? 90 : 0)
        showClose: root.ctl.showClose
        onCloseClicked: root.ctl.closePressed()

        Text {
            id: message
            objectName: "message"
            width: 420
            x: (parent.width - width) / 2
            y: (parent.height - height) / 2 - (root.hasPills ? 42 : 0)
            text: root.ctl.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: "white"
            font.pixelSize: 28
        }
        Pill {
            objectName: "pill1"
            visible: root.ctl.hasButton1
            label: root.ctl.button1
            fill: Qt.rgba(0.64, 0.88, 0.13, 1)
            x: parent.width / 2 - width / 2 - (root.ctl.hasButton2 ? 112 : 0)
            y: parent.height - 45 - height / 2 - 4
            onClicked: root.ctl.pillPressed(1)
        }
        Pill {
            objectName: "pill2"
            visible: root.ctl.hasButton2
            label: root.ctl.button2
            fill: Qt.rgba(0.84, 0.28, 0.13, 1)
            x: parent.width / 2 - width / 2 + (root.ctl.hasButton1 ? 112 : 0)
            y: parent.height - 45 - height / 2 - 4
            onClicked: root.ctl.pillPressed(2)
        }
    }
}
