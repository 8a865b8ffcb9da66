import QtQuick
import Corvane 1.0

// The "Game Lobby" panel: four seat rows (partners together), the rule lines, the status line,
// the list and cancel buttons. Everything is read from the table's `lobby` object.
Item {
    id: root
    objectName: "lobbyPanel"
    property var lobby
    property var table
    anchors.fill: parent
    visible: lobby && lobby.shown

    // Takes every touch so that nothing under the panel can be touched.
    Rectangle { anchors.fill: parent; color: Qt.rgba(0, 0, 0, 0.5); MouseArea { anchors.fill: parent } }

    function fillColour(fill) {
        if (fill === 1) return Qt.rgba(0, 0.5, 1, 1)
        if (fill === 2) return Qt.rgba(1, 0, 0, 1)
        return Qt.rgba(0, 0, 0, 0.2)
    }

    Rectangle {
        id: panel
        width: 580; height: 680; radius: 30
        anchors.centerIn: parent
        color: "white"
        scale: root.visible ? 1 : 0.1
        opacity: root.visible ? 1 : 0
        Behavior on scale { NumberAnimation { duration: 500; easing.type: Easing.OutBack } }
        Behavior on opacity { NumberAnimation { duration: 500 } }

        Text { text: "Game Lobby"; font.bold: true; font.pixelSize: 36; anchors.horizontalCenter: parent.horizontalCenter; y: 20 }
        Text { objectName: "lobbySubtitle"; text: root.lobby ? root.lobby.customRulesText : ""; font.pixelSize: 24
               color: "#555555"; anchors.horizontalCenter: parent.horizontalCenter; y: 70 }

        Column {
            objectName: "seatRows"
            visible: root.lobby && !root.lobby.showRules
            x: 60; y: 120; spacing: 10
            Repeater {
                model: root.lobby ? root.lobby.rows : []
                Rectangle {
                    objectName: "seatRow" + modelData.seat
                    width: 460; height: 80; radius: 15
                    color: root.fillColour(modelData.fill)
                    Image {
                        x: 10; y: 5; width: 70; height: 70
                        opacity: modelData.avatarOpacity
                        source: "image://sprite/avatars/" + modelData.avatar
                        sourceSize: Qt.size(128, 128)
                    }
                    Text { x: 95; y: 10; text: modelData.name; font.pixelSize: 26; color: "white" }
                    Text { x: 95; y: 45; text: modelData.team; font.pixelSize: 20; color: "white" }
                    MouseArea { anchors.fill: parent; onReleased: root.lobby.rowTapped(modelData.seat) }
                    Image {
                        objectName: "moveBtn" + modelData.moveSeat
                        visible: modelData.moveShown
                        enabled: modelData.moveEnabled
                        opacity: modelData.moveOpacity
                        width: 52; height: 54
                        x: parent.width - 62; y: 13
                        source: mv.pressed ? "qrc:/gfx/moveUpBtnO.png" : "qrc:/gfx/moveUpBtnD.png"
                        MouseArea { id: mv; anchors.fill: parent; onReleased: root.lobby.onDownButtonRelease(modelData.moveSeat) }
                    }
                }
            }
        }

        ListView {
            objectName: "ruleLines"
            visible: root.lobby && root.lobby.showRules
            x: 50; y: 120; width: 480; height: 386
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: root.lobby ? root.lobby.ruleLines : []
            delegate: Rectangle {
                width: 480; height: 60
                color: Qt.rgba(0, 0, 0, index % 2 === 0 ? 0.05 : 0.1)
                Text { anchors.verticalCenter: parent.verticalCenter; x: 15; text: modelData; font.pixelSize: 28; color: "#444444" }
            }
        }

        Text {
            id: status
            objectName: "lobbyStatus"
            visible: root.lobby && root.lobby.statusVisible && text.length > 0
            text: root.lobby ? root.lobby.statusText : ""
            font.pixelSize: 28
            anchors.horizontalCenter: parent.horizontalCenter; y: parent.height - 80
            SequentialAnimation on scale {
                running: root.visible; loops: Animation.Infinite
                NumberAnimation { to: 0.95; duration: 1000 }
                NumberAnimation { to: 1; duration: 500 }
            }
            SequentialAnimation on opacity {
                running: root.visible; loops: Animation.Infinite
                NumberAnimation { to: 0.7; duration: 1000 }
                NumberAnimation { to: 1; duration: 500 }
            }
        }

        Image {
            objectName: "lobbyListBtn"
            x: 20; y: 20; width: 50; height: 52
            source: lb.pressed ? "qrc:/gfx/listButtonO.png" : "qrc:/gfx/listButtonD.png"
            MouseArea { id: lb; anchors.fill: parent; onClicked: root.lobby.listButton() }
        }
        Image {
            objectName: "lobbyCancelBtn"
            visible: root.lobby && root.lobby.cancelVisible
            x: parent.width - 70; y: 20; width: 50; height: 52
            source: cb.pressed ? "qrc:/gfx/cancelBtnO.png" : "qrc:/gfx/cancelBtnD.png"
            MouseArea { id: cb; anchors.fill: parent; onClicked: root.lobby.cancelButton() }
        }
    }
}
