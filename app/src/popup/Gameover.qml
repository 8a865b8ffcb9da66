import QtQuick
import Corvane 1.0
import "kit"

// The game-over panel. Layout only: ctl (GameoverController) decides.
Item {
    id: root
    property var ctl
    anchors.fill: parent
    property real timeScale: 1

    Backdrop { ctl: root.ctl; dim: 0.5 }

    Image {
        id: burst
        source: "qrc:/gfx/starBurst.png"
        width: 1200; height: 1200
        // Behind the panel, wherever the banner leaves it.
        x: root.width / 2 - 600; y: root.height / 2 - 600 + clear.shift
        opacity: 0.3
        NumberAnimation on rotation { from: 0; to: 360; duration: 12000; loops: Animation.Infinite }
    }

    Item {
        id: panel
        objectName: "gameoverPanel"
        width: 580; height: 720
        x: root.width / 2 - width / 2
        y: root.height / 2 - height / 2
        scale: 0.1; opacity: 0
        transform: ClearOfBanner { id: clear; target: panel }
        ParallelAnimation {
            objectName: "entrance"
            running: true
            NumberAnimation { target: panel; property: "scale"; to: 1; duration: 500; easing.type: Easing.OutBack }
            NumberAnimation { target: panel; property: "opacity"; to: 1; duration: 500 }
        }
        Rectangle { anchors.fill: parent; radius: 18; color: "#27425e"; border.color: "#5d5f66"; border.width: 4 }
        Text { objectName: "title"; y: 18; width: parent.width; horizontalAlignment: Text.AlignHCenter
               text: "Game Lobby"; color: "white"; font.bold: true; font.pixelSize: 36 }
        ImageButton { objectName: "listBtn"; x: 16; y: 12; width: 60; height: 60
                      normalSource: "qrc:/gfx/listButtonD.png"; pressedSource: "qrc:/gfx/listButtonO.png"
                      onClicked: root.ctl.toggleSheet() }
        ImageButton {
            id: closeBtn
            objectName: "closeBtn"
            x: parent.width - width - 16; y: 12; width: 60; height: 62
            normalSource: "qrc:/gfx/cancelBtnD.png"; pressedSource: "qrc:/gfx/cancelBtnO.png"
            opacity: 0
            enabled: opacity > 0.99
            SequentialAnimation on opacity {
                PauseAnimation { duration: 2000 * root.timeScale }
                NumberAnimation { to: 1; duration: 300 * root.timeScale }
            }
            onClicked: root.ctl.closePressed()
        }
        Row {
            y: 80; spacing: 20; anchors.horizontalCenter: parent.horizontalCenter
            Repeater {
                model: 2
                Rectangle {
                    width: 110; height: 80; radius: 12
                    color: index === 0 ? Qt.rgba(0, 0.5, 1, 0.75) : Qt.rgba(1, 0, 0, 0.5)
                    Text { objectName: "finalScore" + index; anchors.centerIn: parent
                           text: root.ctl.scores[index] !== undefined ? root.ctl.scores[index] : "0"
                           color: "white"; font.bold: true; font.pixelSize: 48 }
                }
            }
        }
        Text { objectName: "resultLine"; y: 172; width: parent.width; horizontalAlignment: Text.AlignHCenter
               text: root.ctl.resultLine; color: "white"; font.bold: true; font.pixelSize: 34 }
        Column {
            objectName: "playerRows"
            visible: !root.ctl.sheetShown
            x: 60; y: 226; spacing: 16
            Repeater {
                model: root.ctl.rows
                Rectangle {
                    objectName: "playerRow" + index
                    width: 460; height: 80; radius: 12
                    color: modelData.blue ? Qt.rgba(0, 0.5, 1, 0.75) : Qt.rgba(1, 0, 0, 0.5)
                    Image {
                        id: av
                        objectName: "rowAvatar"
                        x: 8; y: 4; width: 72; height: 72
                        source: "image://sprite/avatars/" + modelData.avatar
                        sourceSize: Qt.size(128, 128)
                        NumberAnimation on rotation { id: spin; running: false; from: -360; to: 0; duration: 500 }
                        property alias spin: spin
                    }
                    Text { x: 92; y: 4; text: modelData.name; color: "white"; font.bold: true; font.pixelSize: 32 }
                    Text { x: 92; y: 44; text: modelData.status; color: "white"; font.pixelSize: 26 }
                    Image { visible: modelData.trophy; x: 330; y: 5; width: 70; height: 71; source: "qrc:/gfx/trophy.png" }
                    Image { visible: modelData.more; x: 418; y: 24; width: 32; height: 32; source: "qrc:/gfx/moreIcon.png" }
                    MouseArea { anchors.fill: parent; onClicked: if (root.ctl.rowTapped(index)) av.spin.restart() }
                }
            }
        }
        ListView {
            objectName: "pointsSheet"
            visible: root.ctl.sheetShown
            x: 50; y: 226; width: 480; height: 386
            clip: true
            header: Row {
                height: 60
                Text { width: 240; text: "Statistic"; font.bold: true; font.pixelSize: 28; color: "white" }
                Text { width: 120; text: "Count"; font.bold: true; font.pixelSize: 28; color: "white"; horizontalAlignment: Text.AlignHCenter }
                Text { width: 120; text: "Points"; font.bold: true; font.pixelSize: 28; color: "white"; horizontalAlignment: Text.AlignRight }
            }
            model: root.ctl.sheet
            // Light rows carry dark text and dark rows white text: readable on every row.
            delegate: Rectangle {
                objectName: "sheetRow" + index
                width: 480; height: 60
                readonly property bool dark: index % 2 === 1
                color: dark ? Qt.rgba(0, 0, 0, 0.25) : Qt.rgba(1, 1, 1, 0.85)
                readonly property color ink: dark ? "white" : Qt.rgba(0.2, 0.2, 0.2, 1)
                Text { x: 8; width: 232; anchors.verticalCenter: parent.verticalCenter; text: modelData.label; font.pixelSize: 28; color: parent.ink }
                Text { x: 240; width: 120; anchors.verticalCenter: parent.verticalCenter; text: modelData.count; font.pixelSize: 28; color: parent.ink; horizontalAlignment: Text.AlignHCenter }
                Text { x: 360; width: 112; anchors.verticalCenter: parent.verticalCenter; text: modelData.points; font.pixelSize: 28; color: parent.ink; horizontalAlignment: Text.AlignRight }
            }
        }
        Text { objectName: "pointsLine"; y: 650; width: parent.width; horizontalAlignment: Text.AlignHCenter
               text: root.ctl.pointsLine; color: "white"; font.bold: true; font.pixelSize: 32 }
    }
}
