import QtQuick
import "../../popup/kit"

// A room card of the feed: the game's logo, the host's avatar and name, the player line
// and the join button, which pulses for as long as the card is there.
Rectangle {
    id: card
    objectName: "roomCard"
    property string hostLine
    property int avatar: 1
    property string playerLine
    property bool joinVisible: true
    signal join()
    height: 170
    radius: 20
    color: Qt.rgba(0.78, 0.95, 0.72, 0.95)
    border.color: "white"; border.width: 3

    Image {
        x: 16; y: 12; width: 200; height: 42
        source: "qrc:/gfx/homeLogo.png"
        fillMode: Image.PreserveAspectFit
        horizontalAlignment: Image.AlignLeft
    }
    Rectangle {
        x: 16; y: 64; width: 92; height: 92; radius: 46
        color: "white"
        Image {
            anchors.centerIn: parent
            width: 84; height: 84
            source: "image://sprite/avatars/" + card.avatar
            sourceSize: Qt.size(168, 168)
        }
    }
    Text {
        objectName: "roomHost"
        x: 124; y: 72; width: card.width - x - 170
        text: card.hostLine
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: "#1d3b2a"; font.pixelSize: 26; font.bold: true
    }
    Text {
        objectName: "roomPlayers"
        x: 124; y: 112; width: card.width - x - (card.joinVisible ? 170 : 16)
        text: card.playerLine
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: "#2e5a40"; font.pixelSize: 24
    }
    Pill {
        id: joinBtn
        objectName: "joinBtn"
        visible: card.joinVisible
        x: card.width - width - 18; y: 84
        width: 140; height: 64
        label: "Join"
        labelSize: 30
        onClicked: card.join()
        SequentialAnimation on scale {
            running: joinBtn.visible
            loops: Animation.Infinite
            NumberAnimation { from: 1; to: 1.1; duration: 600; easing.type: Easing.OutQuad }
            NumberAnimation { from: 1.1; to: 1; duration: 600; easing.type: Easing.OutQuad }
        }
    }
}
