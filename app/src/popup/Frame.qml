import QtQuick
import "kit"

// "Frame Selection": six gradient circles, three to a row, in a scrolling grid.
Item {
    id: root
    property var ctl
    anchors.fill: parent

    Backdrop { ctl: root.ctl; dim: 0.5 }

    Panel {
        id: panel
        width: 600
        barHeight: 80
        bodyHeight: 700
        x: root.width / 2 - width / 2
        y: root.height / 2 - height / 2
        title: "Frame Selection"
        onCloseClicked: root.ctl.closePressed()

        Flickable {
            id: grid
            objectName: "grid"
            width: 580; height: 700
            x: (parent.width - width) / 2
            topMargin: 20; bottomMargin: 20
            contentWidth: width
            contentHeight: Math.ceil(circles.count / 3) * 175 - 15
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Repeater {
                id: circles
                model: root.ctl.circles
                delegate: Rectangle {
                    id: circle
                    objectName: "circle" + index
                    required property int index
                    required property var modelData
                    width: 160; height: 160; radius: 80
                    x: grid.width / 2 + ((index % 3) - 1) * 185 - 80
                    y: Math.floor(index / 3) * 175
                    border.color: "white"; border.width: 2
                    gradient: Gradient {
                        GradientStop { position: 0; color: circle.modelData.color1 }
                        GradientStop { position: 1; color: circle.modelData.color2 }
                    }
                    Image {
                        objectName: "picture"
                        visible: root.ctl.pictureSource !== ""
                        anchors.centerIn: parent
                        width: root.ctl.pictureSize.width; height: root.ctl.pictureSize.height
                        source: root.ctl.pictureSource
                        sourceClipRect: root.ctl.pictureRect
                        fillMode: Image.PreserveAspectFit
                    }
                    MouseArea {
                        anchors.fill: parent
                        property point start
                        onPressed: function (mouse) { start = mapToItem(root, mouse.x, mouse.y) }
                        onReleased: function (mouse) {
                            var end = mapToItem(root, mouse.x, mouse.y)
                            root.ctl.circleReleased(circle.index, start.x, start.y, end.x, end.y,
                                                    mouse.x - width / 2, mouse.y - height / 2)
                        }
                    }
                }
            }
        }
    }
}
