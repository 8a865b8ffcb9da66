import QtQuick

// A round side button of home: a white ring around a picture given as its child.
Item {
    id: button
    property color ringColor: "#2f7de1"
    default property alias picture: face.data
    signal clicked()
    width: 86; height: 86

    Rectangle { x: 0; y: 5; width: parent.width; height: parent.height; radius: width / 2; color: Qt.rgba(0, 0, 0, 0.35) }
    Rectangle {
        id: face
        anchors.fill: parent
        radius: width / 2
        color: area.pressed ? Qt.darker(button.ringColor, 1.3) : button.ringColor
        border.color: "white"; border.width: 4
        clip: true
    }
    MouseArea { id: area; anchors.fill: parent; onClicked: button.clicked() }
}
