import QtQuick
import Corvane 1.0

// The letterboxed content area: one uniform scale, centred, black bars where the
// window's aspect ratio differs. Inside, from the bottom: BGGroup with _BG, the scene
// layer, the top level (popups no caller inserts), and the brand logo during start-up.
Item {
    id: stage
    objectName: "stage"
    anchors.fill: parent

    Rectangle { anchors.fill: parent; color: "black" }

    Item {
        id: content
        objectName: "content"
        width: AppState.sW
        height: AppState.sH
        transformOrigin: Item.TopLeft
        scale: width > 0 && height > 0 ? Math.min(stage.width / width, stage.height / height) : 1
        x: (stage.width - width * scale) / 2
        y: (stage.height - height * scale) / 2
        clip: true

        Loader {
            objectName: "BGGroup"
            anchors.fill: parent
            active: SceneManager.backgroundReady
            sourceComponent: Rectangle {
                objectName: "_BG"
                anchors.centerIn: parent
                width: AppState.sW
                height: AppState.sH
                color: "#1d3b2a"
                property url tile: SceneManager.wallpaperSource
                Image {
                    objectName: "_BGTile"
                    anchors.fill: parent
                    source: parent.tile
                    visible: source != ""
                    fillMode: Image.Tile
                    // One tile covers 512 x 512 content units.
                    sourceSize: Qt.size(512, 512)
                    horizontalAlignment: Image.AlignLeft
                    verticalAlignment: Image.AlignTop
                }
            }
        }

        Item {
            id: sceneLayer
            objectName: "sceneLayer"
            anchors.fill: parent
        }

        Item {
            id: topLayer
            objectName: "topLevel"
            anchors.fill: parent
        }

        Image {
            objectName: "logo"
            visible: Startup.logoVisible
            source: Startup.logoSource
            width: 384
            height: 306
            x: AppState.hW - width / 2
            y: AppState.hH - height / 2
            scale: 1.2
            fillMode: Image.PreserveAspectFit
        }
    }

    Component.onCompleted: {
        SceneManager.sceneLayer = sceneLayer
        SceneManager.topLayer = topLayer
    }
}
