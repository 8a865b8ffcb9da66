import QtQuick

// The activity indicator of a request: takes every touch while it shows.
Rectangle {
    id: busy
    objectName: "busyIndicator"
    anchors.fill: parent
    color: Qt.rgba(0, 0, 0, 0.25)
    MouseArea { anchors.fill: parent; onWheel: function (w) { w.accepted = true } }
    Rectangle {
        anchors.centerIn: parent
        width: 80; height: 80; radius: 40
        color: "transparent"; border.color: "white"; border.width: 8
        Rectangle { width: 20; height: 20; radius: 10; color: "#a3e021"; x: 30; y: -6 }
        RotationAnimation on rotation { running: busy.visible; from: 0; to: 360; duration: 900; loops: Animation.Infinite }
    }
}
