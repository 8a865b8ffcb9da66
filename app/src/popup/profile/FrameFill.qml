import QtQuick
import Corvane 1.0

// A shape filled with one of the six frame gradients (1 to 6), top colour to bottom.
Rectangle {
    id: fill
    property int frameIndex: 1
    readonly property var entry: AppState._Gradients[Math.max(0, Math.min(AppState._Gradients.length - 1, frameIndex - 1))]
    gradient: Gradient {
        GradientStop { position: 0; color: Qt.rgba(fill.entry.color1[0], fill.entry.color1[1], fill.entry.color1[2], fill.entry.color1[3]) }
        GradientStop { position: 1; color: Qt.rgba(fill.entry.color2[0], fill.entry.color2[1], fill.entry.color2[2], fill.entry.color2[3]) }
    }
}
