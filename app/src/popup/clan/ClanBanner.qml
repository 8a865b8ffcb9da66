import QtQuick

// A clan banner: its image tiled over the area in tiles of 256 units, never stretched.
Item {
    id: banner
    property int number: 1
    property real radius: 14
    clip: true
    Rectangle { anchors.fill: parent; radius: banner.radius; color: "#33404d" }
    Image {
        objectName: "bannerImage"
        anchors.fill: parent
        source: "qrc:/gfx/clanFrame-" + banner.number + ".png"
        fillMode: Image.Tile
        sourceSize: Qt.size(256, 256)
        horizontalAlignment: Image.AlignLeft
        verticalAlignment: Image.AlignTop
    }
}
