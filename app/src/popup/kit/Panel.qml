import QtQuick
import Corvane 1.0

// The standard panel: a shadow, a mid-grey rounded frame, a body tiled with
// gfx/panelFill.png every 256 units, the title bar above the body and the close button at
// the top-right corner. It pops in from a tenth of its size over 500 ms, overshooting.
// While the banner is up it is drawn clear of it (ClearOfBanner); `room` is the height it
// may take above the banner, for a panel that gives way instead of being drawn smaller.
Item {
    id: panel
    objectName: "panel"
    property string title
    property real bodyHeight: 200
    property real barHeight: 84
    property bool showClose: true
    default property alias content: body.data
    readonly property alias body: body
    readonly property alias room: clear.room
    signal closeClicked()

    transform: ClearOfBanner { id: clear; target: panel }

    height: barHeight + bodyHeight
    transformOrigin: Item.Center
    scale: 0.1
    opacity: 0

    ParallelAnimation {
        objectName: "entrance"
        running: true
        NumberAnimation { target: panel; property: "scale"; from: 0.1; to: 1; duration: 500; easing.type: Easing.OutBack }
        NumberAnimation { target: panel; property: "opacity"; from: 0; to: 1; duration: 500; easing.type: Easing.OutBack }
    }

    Rectangle {
        x: 6; y: 10; width: parent.width; height: parent.height
        radius: 18
        color: Qt.rgba(0, 0, 0, 0.4)
    }
    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 18
        color: "#7d7f86"
        border.color: "#5d5f66"; border.width: 2
    }
    Text {
        objectName: "title"
        // Room for the close button on both sides, so the title stays centred; a long
        // title shrinks to fit instead of running under the button.
        readonly property real side: panel.showClose ? 14 + 50 + 6 : 12
        x: side; y: 0; width: parent.width - 2 * side; height: panel.barHeight
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 20
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: panel.title
        color: "white"
        font.bold: true
        font.pixelSize: 36
        style: Text.Raised; styleColor: Qt.rgba(0, 0, 0, 0.35)
    }
    Item {
        id: body
        objectName: "body"
        x: 6; y: panel.barHeight
        width: panel.width - 12
        height: panel.bodyHeight
        clip: true
        Rectangle { anchors.fill: parent; radius: 12; color: "#27425e" }
        Image {
            anchors.fill: parent
            source: "qrc:/gfx/panelFill.png"
            fillMode: Image.Tile
            sourceSize: Qt.size(256, 256)
            horizontalAlignment: Image.AlignLeft
            verticalAlignment: Image.AlignTop
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: 18
        color: "transparent"
        border.color: "#5d5f66"; border.width: 4
    }
    ImageButton {
        objectName: "closeBtn"
        visible: panel.showClose
        x: panel.width - width - 14
        y: (panel.barHeight - height) / 2
        width: 50; height: 52
        normalSource: "qrc:/gfx/cancelBtnD.png"
        pressedSource: "qrc:/gfx/cancelBtnO.png"
        onClicked: panel.closeClicked()
    }
}
