import QtQuick
import Corvane 1.0
import "../kit"

// "Avatar Selection": the "Avatar Frame" bar, then every avatar of the sheet three to a
// row on the working frame's gradient, in a scrolling grid that builds only the rows in view.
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
        title: "Avatar Selection"
        onCloseClicked: root.ctl.closePressed()

        GridView {
            id: grid
            objectName: "grid"
            anchors.fill: parent
            anchors.topMargin: 10
            cellWidth: width / 3
            cellHeight: 160
            model: root.ctl.count
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds
            cacheBuffer: 320
            clip: true
            header: Item {
                width: grid.width; height: 90
                FrameFill {
                    objectName: "frameBar"
                    x: 20; y: 6; width: parent.width - 40; height: 70; radius: 35
                    frameIndex: root.ctl.workingFrame
                    border.color: "white"; border.width: 2
                    Text {
                        objectName: "frameName"
                        x: 24; width: parent.width - 90
                        anchors.verticalCenter: parent.verticalCenter
                        horizontalAlignment: Text.AlignHCenter
                        fontSizeMode: Text.HorizontalFit; minimumPixelSize: 18
                        text: root.ctl.frameName
                        color: "white"; font.bold: true; font.pixelSize: 28
                        style: Text.Outline; styleColor: Qt.rgba(0, 0, 0, 0.6)
                    }
                    Image { x: parent.width - 58; anchors.verticalCenter: parent.verticalCenter; width: 40; height: 40; source: "qrc:/icons/iconEdit.png" }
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
            }
            delegate: Item {
                id: cell
                required property int index
                readonly property int number: index + 1
                objectName: "avatar" + number
                width: grid.cellWidth; height: grid.cellHeight
                AvatarCircle {
                    anchors.centerIn: parent
                    width: 140
                    avatar: cell.number
                    frameIndex: root.ctl.workingFrame
                    scale: root.ctl.pressed === cell.number ? 0.88 : 1
                }
                TileArea { ctl: root.ctl; number: cell.number; space: root }
            }
        }
    }
}
