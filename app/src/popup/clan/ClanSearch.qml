import QtQuick
import "../kit"
import ".."

// "Clan Search": the filter bar, one row per clan, "Load More Clans" below the last row.
Item {
    id: root
    property var ctl
    anchors.fill: parent

    Backdrop { ctl: root.ctl; dim: 0.5 }

    Panel {
        id: panel
        width: 600
        bodyHeight: 900 - barHeight
        x: root.width / 2 - width / 2
        y: root.height / 2 - height / 2
        title: "Clan Search"
        onCloseClicked: root.ctl.closePressed()

        ListView {
            id: list
            objectName: "list"
            anchors.fill: parent
            topMargin: 10; bottomMargin: 20
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: root.ctl.rows
            spacing: 8

            header: Item {
                width: list.width; height: 158
                RoundIcon {
                    objectName: "searchBtn"
                    kind: "search"
                    x: 14; y: 6; width: 64; height: 64
                    onClicked: root.ctl.searchPressed()
                }
                ListButton {
                    objectName: "filterBar"
                    x: 90; y: 6; width: list.width - 104
                    label: root.ctl.filterLabel
                    onClicked: root.ctl.tagFilterPressed()
                }
                ListButton {
                    objectName: "statusBar"
                    x: 90; y: 78; width: list.width - 104
                    label: root.ctl.statusLabel
                    onClicked: root.ctl.statusPressed()
                }
            }

            delegate: Rectangle {
                id: rowItem
                required property int index
                required property var row
                objectName: "row" + index
                width: list.width - 20; height: 160
                x: 10
                radius: 16
                color: index % 2 ? Qt.rgba(1, 1, 1, 0.1) : Qt.rgba(0, 0, 0, 0.22)

                Image {
                    x: 10; y: 14; width: 110; height: 110
                    source: "image://sprite/shield/" + rowItem.row.shield
                    sourceSize: Qt.size(256, 256)
                }
                Text {
                    objectName: "rowName"
                    x: 132; y: 8; width: parent.width - 200
                    text: rowItem.row.name
                    textFormat: Text.PlainText; elide: Text.ElideRight
                    color: "white"; font.bold: true; font.pixelSize: 30
                }
                Text {
                    objectName: "rowDescription"
                    x: 132; y: 46; width: parent.width - 200; height: 30
                    text: rowItem.row.description
                    textFormat: Text.PlainText; elide: Text.ElideRight; maximumLineCount: 1
                    color: Qt.rgba(1, 1, 1, 0.85); font.pixelSize: 20
                }
                Row {
                    x: 132; y: 80; spacing: 8
                    Repeater {
                        model: rowItem.row.tags
                        delegate: TagChip {
                            required property var modelData
                            width: 118; height: 34; labelSize: 17
                            chip: modelData
                        }
                    }
                }
                Row {
                    x: 132; y: 120; spacing: 10
                    Rectangle {
                        objectName: "memberBadge"
                        width: 96; height: 32; radius: 16
                        color: rowItem.row.membersFull ? Qt.rgba(0.85, 0.2, 0.2, 0.8) : Qt.rgba(0, 0, 0, 0.2)
                        PersonIcon { x: 10; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            objectName: "memberCount"
                            x: 40; anchors.verticalCenter: parent.verticalCenter
                            text: rowItem.row.members
                            color: "white"; font.bold: true; font.pixelSize: 20
                        }
                    }
                    Rectangle {
                        objectName: "scoreBadge"
                        visible: rowItem.row.score > 0
                        width: scoreLabel.implicitWidth + 56; height: 32; radius: 16
                        color: rowItem.row.scoreColor
                        Image { x: 8; anchors.verticalCenter: parent.verticalCenter; width: 24; height: 24; source: "qrc:/icons/iconTrophy.png" }
                        Text {
                            id: scoreLabel
                            x: 40; anchors.verticalCenter: parent.verticalCenter
                            text: rowItem.row.scoreText
                            color: "white"; font.bold: true; font.pixelSize: 20
                        }
                    }
                }
                Rectangle {
                    objectName: "arrow"
                    x: parent.width - 56; anchors.verticalCenter: parent.verticalCenter
                    width: 44; height: 44; radius: 22
                    color: rowItem.row.closed ? Qt.rgba(0.9, 0.2, 0.1, 0.7) : Qt.rgba(0.5, 0.5, 0.5, 0.7)
                    Text { anchors.centerIn: parent; text: "›"; color: "white"; font.bold: true; font.pixelSize: 34 }
                }
                MouseArea {
                    anchors.fill: parent
                    property point start
                    onPressed: function (m) { start = mapToItem(root, m.x, m.y) }
                    onReleased: function (m) {
                        var p = mapToItem(root, m.x, m.y)
                        root.ctl.rowReleased(rowItem.index, start.x, start.y, p.x, p.y, containsMouse)
                    }
                }
            }

            footer: Item {
                width: list.width
                height: root.ctl.loadMoreVisible || root.ctl.emptyVisible ? 110 : 10
                Text {
                    objectName: "noClans"
                    visible: root.ctl.emptyVisible
                    anchors.centerIn: parent
                    text: "No Clans Found"
                    color: "white"; font.pixelSize: 32
                }
                Pill {
                    objectName: "loadMore"
                    visible: root.ctl.loadMoreVisible
                    anchors.centerIn: parent
                    width: 300; height: 66; labelSize: 28
                    label: "Load More Clans"
                    onClicked: root.ctl.loadMorePressed()
                }
            }
        }

        RoundIcon {
            parent: panel
            objectName: root.ctl.inClan ? "homeBtn" : "addBtn"
            kind: root.ctl.inClan ? "home" : "add"
            fill: root.ctl.inClan ? "#2f87d8" : "#4aa52a"
            x: 14; y: 12
            width: 60; height: 60
            onClicked: root.ctl.inClan ? root.ctl.homePressed() : root.ctl.addPressed()
        }
    }
    Busy { visible: root.ctl.busy }
}
