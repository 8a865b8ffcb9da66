import QtQuick
import "kit"

// The picker: a column of green pills that scrolls from six options on.
Item {
    id: root
    property var ctl
    anchors.fill: parent

    Backdrop { ctl: root.ctl; dim: 0.3 }

    Panel {
        id: panel
        width: 370
        barHeight: 80
        bodyHeight: root.ctl.listHeight
        x: root.width / 2 - width / 2
        y: root.height / 2 - height / 2
        title: root.ctl.title
        onCloseClicked: root.ctl.closePressed()

        Flickable {
            id: list
            objectName: "list"
            width: 340; height: root.ctl.listHeight
            x: (parent.width - width) / 2
            topMargin: 20; bottomMargin: 20
            contentWidth: width
            contentHeight: options.count * 90
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Repeater {
                id: options
                model: root.ctl.options
                delegate: Pill {
                    objectName: "option" + index
                    required property int index
                    required property string modelData
                    width: 320; height: 70
                    x: (list.width - width) / 2
                    y: index * 90 + 6
                    label: modelData
                    frameOfReference: root
                    property real startX: 0
                    property real startY: 0
                    onPressedAt: function (px, py) { startX = px; startY = py }
                    onReleasedAt: function (px, py, inside) { root.ctl.optionReleased(index, startX, startY, px, py, inside) }
                }
            }
        }
    }
}
