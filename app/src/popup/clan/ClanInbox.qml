import QtQuick
import "../kit"
import ".."

// "Clan Inbox": one row per note with its icon, title, date, the body's start and an arrow;
// green while unread, grey once read. A leader has the add button at the top left.
Item {
    id: root
    property var ctl
    anchors.fill: parent

    Backdrop { ctl: root.ctl; dim: 0.5 }

    Panel {
        id: panel
        width: 540
        bodyHeight: 800 - barHeight
        x: root.width / 2 - width / 2
        y: root.height / 2 - height / 2
        title: "Clan Inbox"
        onCloseClicked: root.ctl.closePressed()

        Text {
            objectName: "empty"
            visible: root.ctl.drawn && root.ctl.rows.length === 0
            anchors.horizontalCenter: parent.horizontalCenter; y: 40
            text: "No Clan Notes"; color: "white"; font.pixelSize: 30
        }
        ListView {
            id: list
            objectName: "list"
            anchors.fill: parent
            topMargin: 10; bottomMargin: 10
            spacing: 10
            model: root.ctl.rows
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            delegate: Rectangle {
                id: row
                required property int index
                required property var modelData
                objectName: "note" + index
                x: 12; width: list.width - 24; height: 180
                radius: 14
                color: modelData.unread ? Qt.rgba(0.2, 1, 0.2, 0.35) : Qt.rgba(0.3, 0.3, 0.3, 0.15)
                border.color: Qt.rgba(1, 1, 1, 0.3); border.width: 1
                Image {
                    objectName: "noteIcon"
                    x: 14; y: 16; width: 64; height: 64
                    source: "qrc:/icons/noteIcon" + row.modelData.icon + ".png"
                    fillMode: Image.PreserveAspectFit
                }
                Text {
                    objectName: "title"
                    x: 92; y: 12; width: parent.width - 150
                    text: row.modelData.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: "white"; font.bold: true; font.pixelSize: 28
                }
                Text {
                    objectName: "created"
                    x: 92; y: 50; width: parent.width - 150
                    text: row.modelData.createdOn
                    color: Qt.rgba(0.85, 0.88, 0.92, 1); font.pixelSize: 20
                }
                Text {
                    objectName: "preview"
                    x: 92; y: 80; width: parent.width - 150; height: 88
                    text: row.modelData.preview
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    color: Qt.rgba(0.92, 0.95, 1, 1); font.pixelSize: 21
                }
                Image {
                    objectName: "arrow"
                    x: parent.width - 50; anchors.verticalCenter: parent.verticalCenter
                    width: 36; height: 36
                    source: "qrc:/gfx/moreIcon.png"
                }
                MouseArea {
                    anchors.fill: parent
                    preventStealing: false
                    property point start
                    onPressed: function (m) { start = mapToItem(root, m.x, m.y) }
                    onReleased: function (m) {
                        var p = mapToItem(root, m.x, m.y)
                        root.ctl.rowReleased(row.index, start.x, start.y, p.x, p.y, containsMouse)
                    }
                }
            }
        }

        RoundIcon {
            parent: panel
            objectName: "addBtn"
            visible: root.ctl.isAdmin
            kind: "add"
            fill: "#5aa81c"
            x: 14; y: 12
            width: 60; height: 60
            onClicked: root.ctl.addPressed()
        }
    }
    Busy { visible: root.ctl.busy }
}
