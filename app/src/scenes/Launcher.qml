import QtQuick
import Corvane 1.0
import "../popup/kit"

// The launcher: the card stack, the version and ID labels and the start menu. The
// connecting panel and the popups are put into this view by the controller.
Item {
    id: scene
    objectName: "launcher"
    property string sceneName
    property var params

    readonly property alias controller: controller
    LauncherScene {
        id: controller
        params: scene.params
        view: scene
    }

    Image {
        objectName: "cardStack"
        source: "qrc:/gfx/cardStack.png"
        width: 420; height: 300
        fillMode: Image.PreserveAspectFit
        x: (scene.width - width) / 2
        y: scene.height * 0.12
    }
    Text {
        objectName: "versionLabel"
        x: 16; y: 12
        text: controller.versionLabel
        color: "white"; font.pixelSize: 22
    }
    Text {
        objectName: "idLabel"
        x: 16; y: 40
        visible: controller.idLabel !== ""
        text: controller.idLabel
        color: "white"; font.pixelSize: 22
    }

    Column {
        id: menu
        objectName: "startMenu"
        visible: controller.menuVisible
        width: 420
        x: (scene.width - width) / 2
        y: scene.height * 0.5
        spacing: 26

        Pill {
            id: joinNow
            objectName: "joinNowBtn"
            width: 380; height: 90
            anchors.horizontalCenter: parent.horizontalCenter
            label: controller.text("JoinNow")
            labelSize: 40
            onClicked: controller.joinNowPressed()
            SequentialAnimation {
                objectName: "pulse"
                running: controller.pulsing
                loops: Animation.Infinite
                NumberAnimation { target: joinNow; property: "scale"; to: 1.05; duration: 500 }
                NumberAnimation { target: joinNow; property: "scale"; to: 0.95; duration: 500 }
            }
        }
        Pill {
            objectName: "loginBtn"
            width: 380; height: 90
            anchors.horizontalCenter: parent.horizontalCenter
            fill: Qt.rgba(0.2, 0.55, 0.9, 1)
            label: controller.text("Login")
            labelSize: 40
            onClicked: controller.loginPressed()
        }
        Text {
            objectName: "guestBtn"
            anchors.horizontalCenter: parent.horizontalCenter
            text: controller.text("PlayGuest")
            color: "white"; font.pixelSize: 32; font.bold: true
            MouseArea { anchors.fill: parent; anchors.margins: -10; onClicked: controller.guestPressed() }
        }
        Text {
            objectName: "cocBtn"
            anchors.horizontalCenter: parent.horizontalCenter
            text: controller.text("CodeOfConduct")
            color: Qt.rgba(0.75, 0.88, 1, 1); font.pixelSize: 26; font.underline: true
            MouseArea { anchors.fill: parent; anchors.margins: -10; onClicked: controller.codeOfConductPressed() }
        }
    }
}
