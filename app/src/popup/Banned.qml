import QtQuick
import "kit"

// The ban notice: e-mail, reason, end of the ban and the code-of-conduct link.
Item {
    id: root
    property var ctl
    anchors.fill: parent

    Backdrop { ctl: root.ctl; dim: 0.5 }

    Panel {
        id: panel
        width: 500
        bodyHeight: 360 - barHeight
        x: root.width / 2 - width / 2
        y: 0.33 * root.height - height / 2
        title: "Banned"
        onCloseClicked: root.ctl.closePressed()

        Column {
            width: parent.width - 40; x: 20; y: 20
            spacing: 14
            Text { objectName: "emailLine"; width: parent.width; wrapMode: Text.Wrap; text: root.ctl.emailLine; color: "white"; font.pixelSize: 26 }
            Text { objectName: "reasonLine"; width: parent.width; wrapMode: Text.Wrap; text: root.ctl.reasonLine; color: "white"; font.pixelSize: 26 }
            Text { objectName: "expiryLine"; width: parent.width; wrapMode: Text.Wrap; text: root.ctl.expiryLine; color: "white"; font.pixelSize: 26 }
            Text {
                objectName: "cocLink"
                anchors.horizontalCenter: parent.horizontalCenter
                text: root.ctl.linkText
                color: Qt.rgba(0.75, 0.88, 1, 1); font.pixelSize: 28; font.underline: true
                MouseArea { anchors.fill: parent; anchors.margins: -8; onClicked: root.ctl.linkPressed() }
            }
        }
    }
}
