import QtQuick
import "kit"

// "Create Game": the game's band, the card stack badge, six tiles (a name line over a value
// line, filled by the value), the hint and Submit.
Item {
    id: root
    property var ctl
    anchors.fill: parent

    Backdrop { ctl: root.ctl; dim: 0.3 }

    Panel {
        id: panel
        objectName: "createPanel"
        width: 560
        bodyHeight: 880 - barHeight
        x: root.width / 2 - width / 2
        y: root.height / 2 - height / 2
        title: "Create Game"
        onCloseClicked: root.ctl.closePressed()

        Rectangle {
            y: 14; width: parent.width; height: 60
            color: Qt.rgba(0, 0, 0, 0.3)
            Text {
                objectName: "gameTitle"
                anchors.centerIn: parent
                text: "Corvane"
                color: "white"; font.bold: true; font.pixelSize: 34
            }
        }

        Item {
            objectName: "badge"
            width: 160; height: 160
            x: (parent.width - width) / 2; y: 88
            Image {
                anchors.fill: parent
                source: "qrc:/gfx/clanFrame-2.png"
                fillMode: Image.Tile
                sourceSize: Qt.size(64, 64)
            }
            Rectangle {
                anchors.centerIn: parent
                width: 132; height: 132; radius: 66
                border.color: "white"; border.width: 2
                gradient: Gradient {
                    GradientStop { position: 0; color: root.ctl.badgeTop }
                    GradientStop { position: 1; color: root.ctl.badgeBottom }
                }
                Image {
                    anchors.centerIn: parent
                    width: 96; height: 96
                    source: "qrc:/gfx/cardStack.png"
                    fillMode: Image.PreserveAspectFit
                }
            }
        }

        Repeater {
            model: root.ctl.tiles
            delegate: Rectangle {
                id: tile
                required property int index
                required property var modelData
                objectName: "tile_" + modelData.key
                width: 250; height: 110
                x: index % 2 === 0 ? 14 : parent.width - width - 14
                y: 268 + Math.floor(index / 2) * 128
                radius: 16
                color: modelData.fill
                border.color: Qt.rgba(1, 1, 1, 0.6); border.width: 2
                Column {
                    anchors.centerIn: parent
                    spacing: 6
                    Text {
                        objectName: "name"
                        visible: tile.modelData.name !== ""
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: tile.modelData.name
                        textFormat: Text.PlainText
                        color: "white"; font.pixelSize: 26
                    }
                    Text {
                        objectName: "value"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: tile.modelData.value
                        textFormat: Text.PlainText
                        color: "white"; font.bold: true; font.pixelSize: 30
                        style: Text.Raised; styleColor: Qt.rgba(0, 0, 0, 0.3)
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    property point start
                    onPressed: function (m) { start = mapToItem(root, m.x, m.y) }
                    onReleased: function (m) {
                        var p = mapToItem(root, m.x, m.y)
                        root.ctl.tileReleased(tile.modelData.key, start.x, start.y, p.x, p.y, containsMouse)
                    }
                }
            }
        }

        Text {
            objectName: "hint"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 656
            text: "Tap each value to change"
            color: "white"; font.pixelSize: 26; font.italic: true
        }

        Pill {
            objectName: "submit"
            width: 260; height: 70
            x: (parent.width - width) / 2; y: 704
            label: "Submit"
            frameOfReference: root
            onReleasedAt: function (px, py, inside) { root.ctl.submitReleased(inside) }
        }
    }
}
