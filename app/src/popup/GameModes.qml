import QtQuick
import "kit"

// "Game Center": the rooms of the lobby, one row each, 120 units apart and shaded in turn;
// under the list "Quick Play" and "Create Game".
Item {
    id: root
    property var ctl
    anchors.fill: parent

    // A round "i" that opens a page or a sheet.
    component InfoButton: Rectangle {
        id: info
        signal clicked()
        height: width; radius: width / 2
        color: infoArea.pressed ? "#24578f" : "#2f6fb5"
        border.color: "white"; border.width: 2
        Text {
            anchors.centerIn: parent
            text: "i"
            color: "white"; font.bold: true; font.italic: true; font.pixelSize: info.width * 0.6
        }
        MouseArea { id: infoArea; anchors.fill: parent; onClicked: info.clicked() }
    }

    Backdrop { ctl: root.ctl; dim: 0.5 }

    // The panel is 900 units high where there is room (above the banner while it is up); on
    // shorter screens the list gives way.
    Binding { target: root.ctl; property: "panelRect"; value: Qt.rect(panel.x, panel.y, panel.width, panel.height) }

    Panel {
        id: panel
        width: 600
        bodyHeight: Math.min(900, Math.max(500, panel.room)) - barHeight
        x: root.width / 2 - width / 2
        y: root.height / 2 - height / 2
        title: "Game Center"
        onCloseClicked: root.ctl.closePressed()

        ListView {
            id: list
            objectName: "list"
            x: 10; y: 10
            width: parent.width - 20; height: panel.bodyHeight - 126
            clip: true
            model: root.ctl.rows
            boundsBehavior: Flickable.StopAtBounds
            cacheBuffer: 240
            reuseItems: true
            // True while the player's finger is on the list.
            readonly property bool touching: finger.active || dragging

            header: Item {
                width: list.width; height: 64
                Text {
                    objectName: "filterLabel"
                    x: 16; anchors.verticalCenter: parent.verticalCenter
                    text: "Showing All Games"
                    color: "white"; font.pixelSize: 28; font.bold: true
                }
                InfoButton {
                    objectName: "infoBtn"
                    x: parent.width - width - 16; anchors.verticalCenter: parent.verticalCenter
                    width: 48
                    onClicked: root.ctl.infoPressed()
                }
            }

            delegate: Item {
                id: row
                required property int index
                required property string name
                required property string host
                required property int avatar
                required property string players
                required property bool available
                required property string ruleLabel
                required property string score
                required property color scoreFill
                required property bool locked
                objectName: "room_" + name
                width: list.width; height: 120

                // Opaque fills (the shades and bands blended ahead), so that nothing under a
                // row is painted again on every frame of a scroll.
                readonly property color shade: index % 2 ? "#3a4452" : "#222b36"
                Rectangle {
                    anchors.fill: parent
                    color: row.shade
                }
                Rectangle {
                    objectName: "band"
                    y: 76; width: parent.width; height: 44
                    readonly property color fill: row.available ? Qt.rgba(0, 0, 0, 0.1) : Qt.rgba(0.73, 0.3, 0.3, 0.5)
                    color: Qt.tint(row.shade, fill)
                }
                Image {
                    objectName: "avatar"
                    x: 10; y: 6; width: 64; height: 64
                    source: "image://sprite/avatars/" + row.avatar
                    sourceSize: Qt.size(64, 64)
                    asynchronous: true
                }
                Image {
                    x: 86; y: 8; width: 120; height: 25
                    source: "qrc:/gfx/homeLogo.png"
                    sourceSize: Qt.size(240, 50)
                    fillMode: Image.PreserveAspectFit
                    horizontalAlignment: Image.AlignLeft
                }
                Text {
                    objectName: "host"
                    x: 86; y: 38; width: 260
                    text: "Host: " + row.host
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: "white"; font.pixelSize: 26
                }
                Image {
                    objectName: "lock"
                    visible: row.locked
                    x: 356; y: 20; width: 32; height: 36
                    source: "qrc:/gfx/lock.png"
                    sourceSize: Qt.size(64, 72)
                    fillMode: Image.PreserveAspectFit
                }
                // A flat join button: every part of a row is painted again on each frame of a
                // scroll, and the kit's pill (shadow, gloss, raised label) costs a third more.
                Rectangle {
                    objectName: "join"
                    x: parent.width - width - 14; y: 10
                    width: 150; height: 56; radius: 22
                    enabled: row.available
                    opacity: row.available ? 1 : 0.1
                    color: joinArea.pressed ? "#88b70f" : "#a3e021"
                    border.color: "white"; border.width: 2
                    Text {
                        anchors.centerIn: parent
                        text: "Join"
                        color: "white"; font.bold: true; font.pixelSize: 28
                    }
                    MouseArea { id: joinArea; anchors.fill: parent; onClicked: root.ctl.joinPressed(row.index) }
                }
                Text {
                    objectName: "players"
                    x: 12; y: 76; width: 176; height: 44
                    verticalAlignment: Text.AlignVCenter
                    text: row.players
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    fontSizeMode: Text.Fit
                    minimumPixelSize: 16
                    lineHeight: 0.9
                    color: "white"; font.pixelSize: 24; font.bold: true
                }
                Rectangle {
                    objectName: "rulePill"
                    x: 196; y: 82; width: 150; height: 32; radius: 16
                    color: row.ruleLabel === "Custom" ? Qt.rgba(0.8, 0.2, 0.2, 0.8) : Qt.rgba(0, 0, 0, 0.2)
                    Text {
                        x: 14; anchors.verticalCenter: parent.verticalCenter
                        text: row.ruleLabel
                        color: "white"; font.pixelSize: 22
                    }
                    InfoButton {
                        objectName: "rulesBtn"
                        x: parent.width - width - 2; anchors.verticalCenter: parent.verticalCenter
                        width: 28
                        onClicked: root.ctl.rulesPressed(row.index)
                    }
                }
                Rectangle {
                    objectName: "scorePill"
                    x: 358; y: 82; width: parent.width - x - 12; height: 32; radius: 16
                    color: row.scoreFill
                    Image {
                        x: 8; anchors.verticalCenter: parent.verticalCenter
                        width: 24; height: 24
                        source: "qrc:/icons/iconTrophy.png"
                        sourceSize: Qt.size(48, 48)
                        fillMode: Image.PreserveAspectFit
                    }
                    Text {
                        objectName: "score"
                        x: 38; anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 44
                        text: row.score
                        elide: Text.ElideRight
                        color: "white"; font.pixelSize: 22; font.bold: true
                    }
                }
            }

            Text {
                objectName: "empty"
                visible: root.ctl.rows.count === 0
                anchors.horizontalCenter: parent.horizontalCenter
                y: 120
                text: "No Multiplayer Games Found"
                color: "white"; font.pixelSize: 30
            }

            PointHandler { id: finger }

            NumberAnimation {
                id: toEnd
                target: list; property: "contentY"
                duration: 300; easing.type: Easing.OutQuad
            }
            function scrollToEnd() {
                list.forceLayout()
                var end = list.originY + list.contentHeight - list.height
                if (list.touching || end <= list.contentY) return
                toEnd.stop()
                toEnd.to = end
                toEnd.start()
            }
            Connections {
                target: root.ctl
                function onRowAdded() { Qt.callLater(list.scrollToEnd) }
            }
            Component.onCompleted: if (root.ctl.rows.count > 0) Qt.callLater(list.scrollToEnd)
        }

        Pill {
            objectName: "quickPlay"
            x: 24; y: panel.bodyHeight - 94
            width: 264; height: 66
            label: "Quick Play"
            labelSize: 28
            fill: Qt.rgba(0.2, 0.55, 0.95, 1)
            frameOfReference: root
            onReleasedAt: function (px, py, inside) { root.ctl.quickPlayReleased(inside) }
        }
        Pill {
            objectName: "createGame"
            x: parent.width - width - 24; y: panel.bodyHeight - 94
            width: 264; height: 66
            label: "Create Game"
            labelSize: 28
            frameOfReference: root
            onReleasedAt: function (px, py, inside) { root.ctl.createReleased(inside) }
        }
    }
}
