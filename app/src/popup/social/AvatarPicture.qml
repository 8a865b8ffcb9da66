import QtQuick

// A player's avatar picture on a dark circle.
Rectangle {
    id: circle
    property int avatar: 1
    width: 76; height: width; radius: width / 2
    color: Qt.rgba(0, 0, 0, 0.3)
    border.color: "white"; border.width: 2
    Image {
        objectName: "avatarPicture"
        anchors.centerIn: parent
        width: parent.width * 0.86; height: width
        source: "image://sprite/avatars/" + circle.avatar
        fillMode: Image.PreserveAspectFit
        smooth: true
    }
}
