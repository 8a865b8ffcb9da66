import QtQuick

// Dims the whole content area and swallows every touch that no control takes; at the end
// of a touch it hands start and end to the controller, which runs the tap-outside test.
Rectangle {
    id: backdrop
    objectName: "backdrop"
    property var ctl
    property real dim: 0.5
    anchors.fill: parent
    color: Qt.rgba(0, 0, 0, dim)

    MouseArea {
        id: area
        anchors.fill: parent
        property real startX: 0
        property real startY: 0
        onPressed: function (mouse) { startX = mouse.x; startY = mouse.y }
        onReleased: function (mouse) {
            if (backdrop.ctl)
                backdrop.ctl.backdropReleased(startX, startY, mouse.x, mouse.y)
        }
        onWheel: function (wheel) { wheel.accepted = true }
    }
}
