import QtQuick
import ".."
import "../kit"

// "News Inbox": one card per news item with the note icon, the title, the body's preview
// and the date; light green while unread, grey once read.
Item {
    id: root
    property var ctl
    anchors.fill: parent

    Backdrop { ctl: root.ctl; dim: 0.5 }

    Panel {
        id: panel
        width: 520
        bodyHeight: 800 - barHeight
        x: root.width / 2 - width / 2
        y: root.height / 2 - height / 2
        title: "News Inbox"
        onCloseClicked: root.ctl.closePressed()

        Text {
            objectName: "empty"
            visible: root.ctl.drawn && root.ctl.cards.length === 0
            anchors.horizontalCenter: parent.horizontalCenter; y: 40
            text: "No Inbox Mail"; color: "white"; font.pixelSize: 30
        }
        ListView {
            id: list
            objectName: "list"
            anchors.fill: parent
            topMargin: 10; bottomMargin: 10
            spacing: 10
            model: root.ctl.cards
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            delegate: Rectangle {
                id: card
                required property int index
                required property var modelData
                objectName: "card" + index
                x: 12; width: list.width - 24; height: 196
                radius: 14
                color: modelData.unread ? Qt.rgba(0.2, 1, 0.2, 0.35) : Qt.rgba(0.3, 0.3, 0.3, 0.15)
                border.color: Qt.rgba(1, 1, 1, 0.3); border.width: 1
                Image {
                    x: 14; y: 16; width: 60; height: 60
                    source: "qrc:/icons/noteIcon1.png"
                    fillMode: Image.PreserveAspectFit
                }
                Text {
                    objectName: "title"
                    x: 88; y: 14; width: parent.width - 102
                    text: card.modelData.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: "white"; font.bold: true; font.pixelSize: 28
                }
                Text {
                    objectName: "preview"
                    x: 88; y: 52; width: parent.width - 102; height: 104
                    text: card.modelData.preview
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 4
                    elide: Text.ElideRight
                    color: Qt.rgba(0.92, 0.95, 1, 1); font.pixelSize: 21
                }
                Text {
                    objectName: "created"
                    x: 88; y: parent.height - 34; width: parent.width - 102
                    text: card.modelData.createdOn
                    color: Qt.rgba(0.85, 0.88, 0.92, 1); font.pixelSize: 20
                }
                MouseArea {
                    anchors.fill: parent
                    preventStealing: false
                    property point start
                    onPressed: function (m) { start = mapToItem(root, m.x, m.y) }
                    onReleased: function (m) {
                        var p = mapToItem(root, m.x, m.y)
                        root.ctl.cardReleased(card.index, start.x, start.y, p.x, p.y, containsMouse)
                    }
                }
            }
        }
    }
    Busy { visible: root.ctl.busy }
}
