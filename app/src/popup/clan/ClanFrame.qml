import QtQuick
import "../kit"

// "Clan Banners": the four banners on faint plates, banner 1 at the top.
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
        title: "Clan Banners"
        onCloseClicked: root.ctl.closePressed()

        Flickable {
            id: list
            objectName: "list"
            anchors.fill: parent
            topMargin: 16; bottomMargin: 16
            contentWidth: width
            contentHeight: 4 * 196 - 16
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            Repeater {
                model: 4
                delegate: Rectangle {
                    id: row
                    required property int index
                    readonly property int number: index + 1
                    objectName: "banner" + number
                    width: list.width - 40; height: 180
                    x: 20; y: index * 196
                    radius: 16
                    color: root.ctl.pressed === number ? Qt.rgba(0.6, 0.8, 1, 0.55) : Qt.rgba(1, 1, 1, 0.1)
                    ClanBanner {
                        anchors.fill: parent; anchors.margins: 10
                        number: row.number
                    }
                    TileArea { ctl: root.ctl; number: row.number; space: root }
                }
            }
        }
    }
}
