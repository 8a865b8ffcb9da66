import QtQuick
import ".."
import "../kit"

// "Highscores": the board's name on a pill, then one row per place with the medal or the
// place, the avatar, the name and the value; the own row in orange. The list button at the
// top left picks the board.
Item {
    id: root
    property var ctl
    anchors.fill: parent
    readonly property color grey: Qt.rgba(0.85, 0.85, 0.85, 1)
    readonly property color orange: Qt.rgba(1, 0.5, 0, 1)

    Backdrop { ctl: root.ctl; dim: 0.5 }

    Panel {
        id: panel
        width: 560
        bodyHeight: 860 - barHeight
        x: root.width / 2 - width / 2
        y: root.height / 2 - height / 2
        title: "Highscores"
        onCloseClicked: root.ctl.closePressed()

        ImageButton {
            objectName: "boardPicker"
            parent: panel
            x: 16; y: (panel.barHeight - height) / 2
            width: 60; height: 60
            crossFallback: false
            fallbackColor: Qt.rgba(0.2, 0.55, 0.95, 1)
            normalSource: "qrc:/gfx/listButtonD.png"
            pressedSource: "qrc:/gfx/listButtonO.png"
            onClicked: root.ctl.pickerPressed()
        }
        Text {
            objectName: "empty"
            visible: root.ctl.drawn && root.ctl.rows.length === 0
            anchors.horizontalCenter: parent.horizontalCenter; y: 40
            text: "No Highscores Found"; color: "white"; font.pixelSize: 30
        }
        Rectangle {
            id: heading
            objectName: "heading"
            visible: root.ctl.heading !== ""
            anchors.horizontalCenter: parent.horizontalCenter; y: 14
            width: Math.max(300, headingText.implicitWidth + 60); height: 56; radius: 28
            color: Qt.rgba(0.2, 0.55, 0.95, 1)
            border.color: "white"; border.width: 2
            Text {
                id: headingText
                objectName: "headingText"
                anchors.centerIn: parent
                text: root.ctl.heading
                color: "white"; font.bold: true; font.pixelSize: 28
                style: Text.Raised; styleColor: Qt.rgba(0, 0, 0, 0.3)
            }
        }
        ListView {
            id: list
            objectName: "list"
            visible: root.ctl.rows.length > 0
            x: 0; y: 84; width: parent.width; height: parent.height - y
            bottomMargin: 8
            model: root.ctl.rows
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            delegate: Rectangle {
                id: row
                required property int index
                required property var modelData
                readonly property color ink: modelData.own ? root.orange : root.grey
                objectName: "row" + index
                width: list.width; height: 90
                color: index % 2 ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.15)
                Image {
                    objectName: "medal"
                    visible: row.modelData.medal > 0
                    x: 20; anchors.verticalCenter: parent.verticalCenter
                    width: 60; height: 60
                    source: row.modelData.medal > 0 ? "qrc:/gfx/icon_rank_" + row.modelData.medal + ".png" : ""
                    fillMode: Image.PreserveAspectFit
                }
                Text {
                    objectName: "place"
                    visible: row.modelData.medal === 0
                    x: 8; width: 96; anchors.verticalCenter: parent.verticalCenter
                    horizontalAlignment: Text.AlignHCenter
                    text: row.modelData.place
                    fontSizeMode: Text.HorizontalFit; minimumPixelSize: 14
                    color: row.ink; font.bold: true; font.pixelSize: 26
                }
                AvatarPicture {
                    x: 110; anchors.verticalCenter: parent.verticalCenter
                    width: 70
                    avatar: row.modelData.avatar
                }
                Text {
                    objectName: "name"
                    x: 194; width: parent.width - 194 - 170; anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: row.ink; font.bold: true; font.pixelSize: 28
                }
                Text {
                    objectName: "value"
                    x: parent.width - 166; width: 150; anchors.verticalCenter: parent.verticalCenter
                    horizontalAlignment: Text.AlignRight
                    text: row.modelData.value
                    fontSizeMode: Text.HorizontalFit; minimumPixelSize: 14
                    color: row.ink; font.bold: true; font.pixelSize: 28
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
