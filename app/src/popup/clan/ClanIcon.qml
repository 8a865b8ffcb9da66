import QtQuick
import "../kit"

// "Clan Shields": the shield-frame bar, then shields 2 to 10 in three rows of three.
Item {
    id: root
    property var ctl
    anchors.fill: parent

    Backdrop { ctl: root.ctl; dim: 0.5 }

    Panel {
        id: panel
        width: 600
        bodyHeight: 760 - barHeight
        x: root.width / 2 - width / 2
        y: root.height / 2 - height / 2
        title: "Clan Shields"
        onCloseClicked: root.ctl.closePressed()

        Flickable {
            id: list
            objectName: "list"
            anchors.fill: parent
            topMargin: 16; bottomMargin: 16
            contentWidth: width
            contentHeight: 100 + 3 * 180
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Rectangle {
                id: bar
                objectName: "frameBar"
                x: 30; width: list.width - 60; height: 76
                radius: 18
                color: Qt.rgba(1, 1, 1, 0.14)
                border.color: Qt.rgba(1, 1, 1, 0.35)
                Text {
                    objectName: "barText"
                    anchors.verticalCenter: parent.verticalCenter
                    x: 24
                    text: root.ctl.barText
                    color: "white"; font.bold: true; font.pixelSize: 30
                }
                Image { x: parent.width - 60; anchors.verticalCenter: parent.verticalCenter; width: 40; height: 40; source: "qrc:/icons/iconEdit.png" }
                MouseArea {
                    anchors.fill: parent
                    property point start
                    onPressed: function (m) { start = mapToItem(root, m.x, m.y) }
                    onReleased: function (m) {
                        var p = mapToItem(root, m.x, m.y)
                        root.ctl.barReleased(start.x, start.y, p.x, p.y, containsMouse)
                    }
                }
            }

            Repeater {
                model: 9
                delegate: ClanShield {
                    id: circle
                    required property int index
                    readonly property int number: index + 2
                    objectName: "shield" + number
                    width: 160; height: 160
                    x: list.width / 2 + ((index % 3) - 1) * 180 - 80
                    y: 100 + Math.floor(index / 3) * 180
                    shield: number
                    shieldFrame: root.ctl.shieldFrame
                    shieldScale: root.ctl.pressed === number ? 0.7 : 0.8
                    MouseArea {
                        // Only the shield's image chooses, not the rest of its circle.
                        x: circle.picture.x; y: circle.picture.y
                        width: circle.picture.width; height: circle.picture.height
                        property point start
                        onPressed: function (m) { start = mapToItem(root, m.x, m.y); root.ctl.shieldPressed(circle.number) }
                        onPositionChanged: function (m) {
                            var p = mapToItem(root, m.x, m.y)
                            if (Math.abs(p.x - start.x) > 5 || Math.abs(p.y - start.y) > 5) root.ctl.shieldCancelled()
                        }
                        onCanceled: root.ctl.shieldCancelled()
                        onReleased: function (m) {
                            var p = mapToItem(root, m.x, m.y)
                            root.ctl.shieldReleased(circle.number, start.x, start.y, p.x, p.y, containsMouse)
                        }
                    }
                }
            }
        }
    }
}
