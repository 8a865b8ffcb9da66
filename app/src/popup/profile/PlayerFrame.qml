import QtQuick
import "../kit"

// "Player Frames": three wide strips, each tiled with its player-frame texture.
Item {
    id: root
    property var ctl
    anchors.fill: parent

    Backdrop { ctl: root.ctl; dim: 0.5 }

    Panel {
        id: panel
        width: 520
        bodyHeight: 700 - barHeight
        x: root.width / 2 - width / 2
        y: root.height / 2 - height / 2
        title: "Player Frames"
        onCloseClicked: root.ctl.closePressed()

        Flickable {
            id: list
            objectName: "list"
            anchors.fill: parent
            topMargin: 20; bottomMargin: 20
            contentWidth: width
            contentHeight: 3 * 190
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            Repeater {
                model: 3
                delegate: Item {
                    id: strip
                    required property int index
                    readonly property int number: index + 1
                    objectName: "playerFrame" + number
                    x: (list.width - width) / 2; y: index * 190
                    width: 460; height: 170
                    clip: true
                    Image {
                        anchors.fill: parent
                        source: "qrc:/gfx/playerFrame-" + strip.number + ".png"
                        fillMode: Image.Tile
                        sourceSize: Qt.size(256, 256)
                        horizontalAlignment: Image.AlignLeft
                        verticalAlignment: Image.AlignTop
                    }
                    Rectangle {
                        objectName: "tint"
                        anchors.fill: parent
                        color: Qt.rgba(0, 0, 0, 0.35)
                        visible: root.ctl.pressed === strip.number
                    }
                    Rectangle { anchors.fill: parent; color: "transparent"; border.color: "white"; border.width: 3 }
                    TileArea { ctl: root.ctl; number: strip.number; space: root }
                }
            }
        }
    }
}
