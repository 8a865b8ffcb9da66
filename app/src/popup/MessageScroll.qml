import QtQuick
import "kit"

// The note reader: icon, title, date, body and sender in one scrolling column.
Item {
    id: root
    property var ctl
    anchors.fill: parent

    Backdrop { visible: root.ctl.hasNote; ctl: root.ctl; dim: 0.3 }

    Panel {
        id: panel
        visible: root.ctl.hasNote
        width: 480
        barHeight: 80
        bodyHeight: 640
        x: root.width / 2 - width / 2
        y: root.height / 2 - height / 2
        title: root.ctl.title
        onCloseClicked: root.ctl.closePressed()

        Flickable {
            id: list
            objectName: "list"
            width: 460; height: 640
            x: (parent.width - width) / 2
            topMargin: 20; bottomMargin: 20
            contentWidth: width
            contentHeight: column.height
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Item {
                id: column
                width: list.width
                height: secondDivider.y + secondDivider.height
                Image {
                    id: icon
                    objectName: "noteIcon"
                    width: 64; height: 64
                    x: (parent.width - width) / 2
                    source: root.ctl.iconSource
                }
                Text {
                    id: heading
                    objectName: "noteTitle"
                    width: 440
                    x: (parent.width - width) / 2
                    y: icon.y + icon.height + 10
                    text: root.ctl.noteTitle
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    color: "white"
                    font.bold: true
                    font.pixelSize: 30
                }
                Text {
                    id: date
                    objectName: "date"
                    width: 440
                    x: (parent.width - width) / 2
                    y: heading.y + heading.height + 6
                    text: root.ctl.date
                    horizontalAlignment: Text.AlignHCenter
                    color: Qt.rgba(1, 1, 1, 0.75)
                    font.pixelSize: 20
                }
                Rectangle {
                    id: firstDivider
                    width: 420; height: 2
                    x: (parent.width - width) / 2
                    y: date.y + date.height + 12
                    color: Qt.rgba(1, 1, 1, 0.35)
                }
                Text {
                    id: body
                    objectName: "body"
                    width: 420
                    x: (parent.width - width) / 2
                    y: firstDivider.y + 16
                    text: root.ctl.body
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                    color: "white"
                    font.pixelSize: 26
                }
                Text {
                    objectName: "sender"
                    width: 420
                    x: (parent.width - width) / 2
                    y: body.y + body.height + 20
                    text: root.ctl.senderLine
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignRight
                    color: Qt.rgba(1, 1, 1, 0.85)
                    font.italic: true
                    font.pixelSize: 20
                }
                Rectangle {
                    id: secondDivider
                    width: 420; height: 2
                    x: (parent.width - width) / 2
                    y: body.y + body.height + 50
                    color: Qt.rgba(1, 1, 1, 0.35)
                }
            }
        }

        ImageButton {
            objectName: "deleteBtn"
            visible: root.ctl.canDelete
            parent: panel
            x: 14
            y: (panel.barHeight - height) / 2
            width: 50; height: 53
            fallbackColor: "#6b7380"
            crossFallback: true
            normalSource: "qrc:/gfx/trashBtnD.png"
            pressedSource: "qrc:/gfx/trashBtnO.png"
            onClicked: root.ctl.deletePressed()
        }
    }
}
