import QtQuick
import "kit"

// The page viewer: a white sheet over the content area, the page in the middle with
// 100 units free above and below, and "Close" in the top band.
Item {
    id: root
    property var ctl
    anchors.fill: parent

    Rectangle {
        anchors.fill: parent
        color: "white"
        // The sheet keeps touches from the screen below.
        MouseArea { anchors.fill: parent; onWheel: function (wheel) { wheel.accepted = true } }
    }

    Loader {
        id: page
        objectName: "page"
        x: 0; y: 100
        width: root.width; height: root.height - 200
        source: root.ctl.useWebView ? "kit/PageWebView.qml" : "kit/PageTextView.qml"
        onLoaded: item.ctl = root.ctl
    }

    Item {
        id: close
        objectName: "closeBtn"
        width: 100; height: 40
        x: root.width - 80 - width / 2
        y: 50 - height / 2
        Text {
            anchors.centerIn: parent
            text: "Close"
            color: closeArea.pressed ? "#1b5fa8" : "#2a7fd4"
            font.pixelSize: 36
        }
        MouseArea { id: closeArea; anchors.fill: parent; onClicked: root.ctl.closePressed() }
    }
}
