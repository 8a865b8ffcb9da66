import QtQuick
import "kit"

// "Blocked": the blocked players by name, alternately shaded, each a button to unblock.
Item {
    id: root
    property var ctl
    anchors.fill: parent

    Backdrop { ctl: root.ctl; dim: 0.3 }

    Panel {
        id: panel
        width: 480
        bodyHeight: 700 - barHeight
        x: root.width / 2 - width / 2
        y: root.height / 2 - height / 2
        title: "Blocked"
        onCloseClicked: root.ctl.closePressed()

        Text {
            objectName: "empty"
            visible: root.ctl.loaded && root.ctl.rows.length === 0
            anchors.horizontalCenter: parent.horizontalCenter; y: 40
            text: "No Players Found"; color: "white"; font.pixelSize: 30
        }
        Flickable {
            id: list
            objectName: "list"
            anchors.fill: parent
            topMargin: 10; bottomMargin: 10
            contentWidth: width
            contentHeight: rows.count * 80
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            Repeater {
                id: rows
                model: root.ctl.rows
                delegate: Rectangle {
                    id: row
                    required property int index
                    required property var modelData
                    objectName: "row" + index
                    width: list.width; height: 80
                    y: index * 80
                    color: index % 2 ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.15)
                    Text {
                        x: 24; width: parent.width - 100; anchors.verticalCenter: parent.verticalCenter
                        text: row.modelData.DisplayName ? row.modelData.DisplayName : "Player"
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: "white"; font.pixelSize: 30
                    }
                    Image { x: parent.width - 60; anchors.verticalCenter: parent.verticalCenter; width: 36; height: 36; source: "qrc:/gfx/moreIcon.png" }
                    MouseArea {
                        anchors.fill: parent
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
    }
    Busy { visible: root.ctl.busy }
}
