import QtQuick

// Stands in for the app's scene layer.
Item {
    objectName: "sceneLayer"
    anchors.fill: parent
}
