import QtQuick
import Corvane 1.0

// A clan shield on its circle: the shield frame's gradient, a white outline, the shield
// drawn at `shieldScale` of the circle.
Rectangle {
    id: circle
    property int shield: 1
    property int shieldFrame: 1
    property real shieldScale: 0.8
    property real shieldOpacity: 1
    readonly property var fill: AppState._Gradients[Math.max(0, Math.min(5, shieldFrame - 1))]
    readonly property alias picture: picture
    width: 160; height: 160; radius: width / 2
    border.color: "white"; border.width: 2
    gradient: Gradient {
        GradientStop { position: 0; color: Qt.rgba(circle.fill.color1[0], circle.fill.color1[1], circle.fill.color1[2], circle.fill.color1[3]) }
        GradientStop { position: 1; color: Qt.rgba(circle.fill.color2[0], circle.fill.color2[1], circle.fill.color2[2], circle.fill.color2[3]) }
    }
    Image {
        id: picture
        objectName: "shieldImage"
        anchors.centerIn: parent
        width: circle.width * circle.shieldScale; height: width
        opacity: circle.shieldOpacity
        source: "image://sprite/shield/" + circle.shield
        sourceSize: Qt.size(256, 256)
        fillMode: Image.PreserveAspectFit
    }
}
