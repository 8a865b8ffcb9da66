import QtQuick
import "kit"

// Play Offline: logo and card stack, the description and "Play Now".
Item {
    id: root
    property var ctl
    anchors.fill: parent

    Backdrop { ctl: root.ctl; dim: 0.5 }

    Panel {
        id: panel
        width: 540
        bodyHeight: 660 - barHeight
        x: root.width / 2 - width / 2
        y: root.height / 2 - height / 2
        title: "Play Offline"
        onCloseClicked: root.ctl.closePressed()

        Row {
            y: 20; spacing: 20
            anchors.horizontalCenter: parent.horizontalCenter
            Image { source: "qrc:/gfx/quillmereLogo.png"; width: 200; height: 160; fillMode: Image.PreserveAspectFit }
            Image { source: "qrc:/gfx/cardStack.png"; width: 200; height: 160; fillMode: Image.PreserveAspectFit }
        }
        Text {
            objectName: "description"
            width: 480; x: (parent.width - width) / 2; y: 210
            horizontalAlignment: Text.AlignHCenter; wrapMode: Text.Wrap
            text: root.ctl.text("PlayGuestAlertDescription"); color: "white"; font.pixelSize: 28
        }
        Pill {
            objectName: "playNowBtn"
            width: 280; height: 75
            x: (parent.width - width) / 2
            y: parent.height - height - 50
            label: "Play Now"
            onClicked: root.ctl.playPressed()
        }
    }
}
