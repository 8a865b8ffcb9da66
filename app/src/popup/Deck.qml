import QtQuick
import "kit"

// "Select Card Deck": nine card backs in rows of three, the chosen one marked green.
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
        title: "Select Card Deck"
        onCloseClicked: root.ctl.closePressed()

        Flickable {
            id: list
            objectName: "list"
            anchors.fill: parent
            topMargin: 20; bottomMargin: 20
            contentWidth: width
            contentHeight: 3 * 185
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            Repeater {
                model: 9
                delegate: Item {
                    id: tile
                    required property int index
                    readonly property int number: index + 1
                    readonly property bool marked: root.ctl.pressed === number || (root.ctl.pressed === 0 && root.ctl.selected === number)
                    objectName: "deck" + number
                    width: 130; height: 175
                    x: list.width / 2 + ((index % 3) - 1) * 160 - width / 2
                    y: Math.floor(index / 3) * 185
                    Rectangle {
                        objectName: "mark"
                        anchors.fill: parent; radius: 12
                        color: "transparent"
                        border.color: "#7bdc1a"; border.width: 6
                        visible: tile.marked
                    }
                    Image {
                        anchors.centerIn: parent
                        width: 100; height: 145
                        source: "qrc:/sprites/cardSheet.png"
                        sourceClipRect: root.ctl.backs[tile.index]
                    }
                    TileArea { ctl: root.ctl; number: tile.number; space: root }
                }
            }
        }
    }
}
