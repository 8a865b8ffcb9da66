import QtQuick
import ".."
import "../kit"

// "Friend List": one row per friend with the avatar, the name and the presence or offline
// line; the search button at the top left.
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
        title: "Friend List"
        onCloseClicked: root.ctl.closePressed()

        SearchButton {
            objectName: "searchBtn"
            parent: panel
            x: 16; y: (panel.barHeight - height) / 2
            onClicked: root.ctl.searchPressed()
        }
        Text {
            objectName: "empty"
            visible: root.ctl.drawn && root.ctl.rows.length === 0
            anchors.horizontalCenter: parent.horizontalCenter; y: 40
            text: "No Friends Found"; color: "white"; font.pixelSize: 30
        }
        ListView {
            id: list
            objectName: "list"
            anchors.fill: parent
            topMargin: 8; bottomMargin: 8
            model: root.ctl.rows
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            delegate: Rectangle {
                id: row
                required property int index
                required property var modelData
                objectName: "row" + index
                width: list.width; height: 100
                color: index % 2 ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.15)
                AvatarPicture {
                    x: 16; anchors.verticalCenter: parent.verticalCenter
                    avatar: row.modelData.avatar
                }
                Text {
                    objectName: "name"
                    x: 110; y: 14; width: parent.width - 130
                    text: row.modelData.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: "white"; font.bold: true; font.pixelSize: 30
                }
                Text {
                    objectName: "line"
                    x: 110; y: 56; width: parent.width - 130
                    text: row.modelData.line
                    elide: Text.ElideRight
                    color: row.modelData.online ? Qt.rgba(0.55, 1, 0.45, 1) : Qt.rgba(0.85, 0.88, 0.92, 1)
                    font.pixelSize: 24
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
    }
    Busy { visible: root.ctl.busy }
}
