import QtQuick

// A round green button with a magnifying glass, drawn without art.
Item {
    id: button
    signal clicked()
    width: 56; height: 56

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: area.pressed ? Qt.rgba(0.45, 0.68, 0.1, 1) : Qt.rgba(0.64, 0.88, 0.13, 1)
        border.color: "white"; border.width: 3
    }
    Rectangle {
        x: parent.width * 0.22; y: parent.height * 0.2
        width: parent.width * 0.42; height: width; radius: width / 2
        color: "transparent"; border.color: "white"; border.width: 5
    }
    Rectangle {
        x: parent.width * 0.54; y: parent.height * 0.62
        width: parent.width * 0.28; height: 6; radius: 3
        color: "white"
        rotation: 45
        transformOrigin: Item.Left
    }
    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
