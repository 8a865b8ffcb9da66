import QtQuick

// A button of two images, normal and pressed. Without its images (art not yet in place)
// it draws a plain stand-in so that it stays visible and usable.
Item {
    id: button
    property string normalSource
    property string pressedSource
    property bool crossFallback: true
    property color fallbackColor: "#c8452a"
    signal clicked()
    width: 50; height: 52

    Image {
        id: picture
        anchors.fill: parent
        source: area.pressed && button.pressedSource !== "" ? button.pressedSource : button.normalSource
        fillMode: Image.PreserveAspectFit
    }
    Rectangle {
        visible: picture.status === Image.Error || picture.status === Image.Null
        anchors.fill: parent
        radius: width / 2
        color: area.pressed ? Qt.darker(button.fallbackColor, 1.3) : button.fallbackColor
        border.color: "white"; border.width: 3
        Rectangle { visible: button.crossFallback; anchors.centerIn: parent; width: parent.width * 0.55; height: 5; radius: 2; color: "white"; rotation: 45 }
        Rectangle { visible: button.crossFallback; anchors.centerIn: parent; width: parent.width * 0.55; height: 5; radius: 2; color: "white"; rotation: -45 }
        // A tick, for buttons that accept.
        Rectangle { visible: !button.crossFallback; x: parent.width * 0.2; y: parent.height * 0.55; width: parent.width * 0.3; height: 5; radius: 2; color: "white"; rotation: 45 }
        Rectangle { visible: !button.crossFallback; x: parent.width * 0.32; y: parent.height * 0.45; width: parent.width * 0.5; height: 5; radius: 2; color: "white"; rotation: -50 }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
