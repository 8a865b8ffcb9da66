import QtQuick

// The connecting panel: nine dots, the title, a tip and the hint. Touches elsewhere pass
// through to the scene beneath.
Item {
    id: root
    objectName: "loaderPanel"
    property var ctl
    anchors.fill: parent

    Item {
        id: panel
        objectName: "panel"
        width: 600; height: 420
        x: (root.width - width) / 2
        y: root.height / 2 - height / 2 + 120

        Rectangle { anchors.fill: parent; radius: 24; color: Qt.rgba(0, 0, 0, 0.55); border.color: Qt.rgba(1, 1, 1, 0.25); border.width: 2 }

        Repeater {
            model: 9
            delegate: Rectangle {
                required property int index
                objectName: "dot" + (index + 1)
                width: 50; height: 50; radius: 10
                x: panel.width / 2 + (index - 4) * 62 - width / 2
                y: 30
                color: Qt.rgba(1, 1, 1, 0.18)
                readonly property bool lit: index < root.ctl.lit
                Image {
                    objectName: "suit"
                    anchors.centerIn: parent
                    width: 40; height: 40
                    fillMode: Image.PreserveAspectFit
                    source: "qrc:/sprites/sign.png"
                    sourceClipRect: root.ctl.dotRects[index]
                    visible: parent.lit
                }
            }
        }

        MouseArea {
            objectName: "tipArea"
            x: 20; y: 100; width: panel.width - 40; height: panel.height - 110
            onClicked: root.ctl.textTapped()
        }
        Column {
            x: 20; y: 100; width: panel.width - 40
            spacing: 18
            Text {
                objectName: "loaderTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: root.ctl.title
                color: "white"; font.bold: true; font.pixelSize: 44
            }
            Text {
                objectName: "tip"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: root.ctl.tip
                color: "white"; font.pixelSize: 28
            }
            Text {
                objectName: "hint"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "Tap for more tips."
                color: Qt.rgba(1, 1, 1, 0.6); font.pixelSize: 22; font.italic: true
            }
        }
    }
}
