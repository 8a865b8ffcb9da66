import QtQuick
import "kit"

// "Wallpapers": one wide strip per background tile, tiled every 256 units.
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
        title: "Wallpapers"
        onCloseClicked: root.ctl.closePressed()

        Flickable {
            id: list
            objectName: "list"
            anchors.fill: parent
            topMargin: 20; bottomMargin: 20
            contentWidth: width
            contentHeight: 9 * 150
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            Repeater {
                model: 9
                delegate: Item {
                    id: row
                    required property int index
                    readonly property int number: index + 1
                    objectName: "wallpaper" + number
                    width: 460; height: 130
                    x: (list.width - width) / 2
                    y: index * 150
                    clip: true
                    Image {
                        anchors.fill: parent
                        source: "qrc:/gfx/bgTile-" + row.number + ".png"
                        fillMode: Image.Tile
                        sourceSize: Qt.size(256, 256)
                        horizontalAlignment: Image.AlignLeft; verticalAlignment: Image.AlignTop
                    }
                    Rectangle { anchors.fill: parent; color: "transparent"; border.color: "white"; border.width: 2; radius: 6 }
                    Rectangle { objectName: "tint"; anchors.fill: parent; color: Qt.rgba(1, 1, 1, 0.35); visible: root.ctl.pressed === row.number }
                    TileArea { ctl: root.ctl; number: row.number; space: root }
                }
            }
        }
    }
}
