import QtQuick

// An avatar picture on a circle of a frame gradient.
FrameFill {
    id: circle
    property int avatar: 1
    property bool mirrored: false
    property real pictureOpacity: 1
    width: 180; height: width; radius: width / 2
    border.color: "white"; border.width: 4
    Image {
        objectName: "picture"
        anchors.centerIn: parent
        width: parent.width * 0.82; height: width
        source: "image://sprite/avatars/" + circle.avatar
        mirror: circle.mirrored
        opacity: circle.pictureOpacity
        fillMode: Image.PreserveAspectFit
        smooth: true
    }
}
