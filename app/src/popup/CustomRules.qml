import QtQuick
import "kit"

// The rule sheet: a green pill per rule, "<rule>: <value>"; the list scrolls past five.
Item {
    id: root
    property var ctl
    anchors.fill: parent

    Backdrop { ctl: root.ctl; dim: 0.3 }

    Panel {
        id: panel
        width: 480
        barHeight: 80
        bodyHeight: root.ctl.listHeight
        x: root.width / 2 - width / 2
        y: root.height / 2 - height / 2
        title: root.ctl.title
        onCloseClicked: root.ctl.closePressed()

        Flickable {
            id: list
            objectName: "list"
            width: 440; height: root.ctl.listHeight
            x: (parent.width - width) / 2
            topMargin: 20; bottomMargin: 20
            contentWidth: width
            contentHeight: rules.count * 90
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Repeater {
                id: rules
                model: root.ctl.labels
                delegate: Pill {
                    objectName: "rule" + index
                    required property int index
                    required property string modelData
                    width: 400; height: 70
                    x: (list.width - width) / 2
                    y: index * 90 + 6
                    label: modelData
                    labelSize: 28
                    frameOfReference: root
                    property real startX: 0
                    property real startY: 0
                    onPressedAt: function (px, py) { startX = px; startY = py }
                    onReleasedAt: function (px, py, inside) { root.ctl.ruleReleased(index, startX, startY, px, py, inside) }
                }
            }
        }
    }
}
