import QtQuick
import Corvane 1.0

// The letterboxed content area: one uniform scale, centred, black bars where the
// window's aspect ratio differs. Inside, from the bottom: BGGroup with _BG, the scene
// layer, the top level (popups no caller inserts), the brand logo during start-up, and
// the ad layer, where the banner and interstitials draw over everything as a native ad
// view would.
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
                id: bg
                objectName: "_BG"
                anchors.centerIn: parent
                width: AppState.sW
                height: AppState.sH
                color: "#1d3b2a"
                property url tile: SceneManager.wallpaperSource
                clip: true
                // One tile covers 512 x 512 content units, whatever its pixel size.
                Repeater {
                    objectName: "_BGTiles"
                    model: bg.tile != "" ? Math.ceil(bg.width / 512) * Math.ceil(bg.height / 512) : 0
                    Image {
                        readonly property int columns: Math.ceil(bg.width / 512)
                        x: (index % columns) * 512
                        y: Math.floor(index / columns) * 512
                        width: 512
                        height: 512
                        source: bg.tile
                        objectName: "_BGTile"
                    }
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

        Item {
            id: adLayer
            objectName: "adLayer"
            anchors.fill: parent
        }
    }

    Component.onCompleted: {
        SceneManager.sceneLayer = sceneLayer
        SceneManager.topLayer = topLayer
        AdMediation.overlay = adLayer
    }
}
