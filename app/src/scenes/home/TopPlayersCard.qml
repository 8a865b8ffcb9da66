import QtQuick

// The top-players card: its title, then one row per player (avatar, medal or place,
// name) on alternating shades. A tap opens the leaderboards.
Rectangle {
    id: card
    objectName: "topPlayersCard"
    property string title
    property var rows: []
    signal tapped()
    height: 70 + rowList.count * 62 + 12
    radius: 20
    color: Qt.rgba(0.08, 0.12, 0.2, 0.85)
    border.color: Qt.rgba(1, 0.8, 0.3, 0.9); border.width: 3

    Text {
        objectName: "topPlayersTitle"
        x: 0; y: 14; width: card.width
        horizontalAlignment: Text.AlignHCenter
        text: card.title
        textFormat: Text.PlainText
        color: "#ffd45e"; font.pixelSize: 28; font.bold: true
    }
    Repeater {
        id: rowList
        model: card.rows
        delegate: Rectangle {
            id: row
            required property int index
            required property var modelData
            x: 10; y: 64 + index * 62
            width: card.width - 20; height: 60
            radius: 10
            color: index % 2 ? Qt.rgba(0, 0, 0, 0.25) : "transparent"
            Image {
                x: 10; anchors.verticalCenter: parent.verticalCenter
                width: 50; height: 50
                source: "image://sprite/avatars/" + row.modelData.avatar
                sourceSize: Qt.size(100, 100)
            }
            Image {
                objectName: "medal"
                visible: row.modelData.medal > 0
                x: 72; anchors.verticalCenter: parent.verticalCenter
                width: 40; height: 48
                fillMode: Image.PreserveAspectFit
                source: row.modelData.medal > 0 ? "qrc:/gfx/icon_rank_" + row.modelData.medal + ".png" : ""
            }
            Text {
                objectName: "place"
                visible: row.modelData.medal === 0
                x: 72; width: 96; anchors.verticalCenter: parent.verticalCenter
                text: row.modelData.place
                textFormat: Text.PlainText
                color: "white"; font.pixelSize: 24; font.bold: true
            }
            Text {
                objectName: "playerName"
                x: 172; width: row.width - x - 10; anchors.verticalCenter: parent.verticalCenter
                text: row.modelData.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: "white"; font.pixelSize: 26
            }
        }
    }
    MouseArea { anchors.fill: parent; onClicked: card.tapped() }
}
