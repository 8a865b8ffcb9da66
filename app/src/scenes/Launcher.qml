import QtQuick
import Corvane 1.0

// The launcher scene's view. Its start menu, connecting panel and alerts are added
// with the sign-in flow; start-up only needs the scene to exist.
Item {
    id: scene
    objectName: "launcher"
    property string sceneName
    property var params

    readonly property alias controller: controller
    LauncherScene {
        id: controller
        params: scene.params
    }
}
