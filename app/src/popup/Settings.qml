import QtQuick
import "kit"

// The Home Menu: ten green pills in a scrolling column.
Item {
    id: root
    property var ctl
    anchors.fill: parent

    Backdrop { ctl: root.ctl; dim: 0.5 }

    Panel {
        id: panel
        width: 440
        bodyHeight: 700 - barHeight
        x: root.width / 2 - width / 2
        y: root.height / 2 - height / 2
        title: "Home Menu"
        onCloseClicked: root.ctl.closePressed()

        Flickable {
            id: list
            objectName: "list"
            width: 380; height: parent.height
            x: (parent.width - width) / 2
            topMargin: 20; bottomMargin: 20
            contentWidth: width
            contentHeight: items.count * 85
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            Repeater {
                id: items
                model: root.ctl.items
                delegate: Pill {
                    required property int index
                    required property string modelData
                    objectName: "item" + index
                    width: 340; height: 70
                    x: (list.width - width) / 2
                    y: index * 85
                    label: modelData
                    frameOfReference: root
                    property real startX: 0
                    property real startY: 0
                    onPressedAt: function (px, py) { startX = px; startY = py }
                    onReleasedAt: function (px, py, inside) { root.ctl.itemReleased(index, startX, startY, px, py, inside) }
                }
            }
        }
    }
    Busy { visible: root.ctl.busy }
}
