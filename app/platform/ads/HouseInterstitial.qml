import QtQuick

// The house interstitial: covers the whole screen until it is closed.
Rectangle {
    id: inter
    property var plugin
    objectName: "houseInterstitial"
    anchors.fill: parent
    color: "#e6081624"
    MouseArea { anchors.fill: parent }  // nothing reaches the screen below
    Rectangle {
        id: card
        width: Math.min(parent.width - 60, 560); height: 640
        anchors.centerIn: parent
        radius: 28
        gradient: Gradient {
            GradientStop { position: 0; color: "#2b6e4f" }
            GradientStop { position: 1; color: "#123826" }
        }
        border.color: "#f2c14e"; border.width: 4
        MouseArea { objectName: "adBody"; anchors.fill: parent; onClicked: inter.plugin.clickAd(1) }
        Column {
            anchors.centerIn: parent
            spacing: 24
            Text { anchors.horizontalCenter: parent.horizontalCenter; text: "\u2663 \u2665 \u2660 \u2666"; font.pixelSize: 72; color: "#f7f1e1" }
            Text { anchors.horizontalCenter: parent.horizontalCenter; text: "Hang the Jack!"; font.pixelSize: 44; font.bold: true; color: "#f2c14e" }
            Text {
                width: card.width - 80; horizontalAlignment: Text.AlignHCenter; wrapMode: Text.WordWrap
                text: "Join a clan, climb the weekly board and play with friends in Corvane."
                font.pixelSize: 24; color: "white"
            }
        }
    }
    Rectangle {
        objectName: "adClose"
        width: 64; height: 64; radius: 32
        color: "#f7f1e1"
        anchors { right: card.right; top: card.top; margins: -20 }
        Text { anchors.centerIn: parent; text: "\u2715"; font.pixelSize: 30; color: "#123826" }
        MouseArea { anchors.fill: parent; onClicked: inter.plugin.closeInterstitial() }
    }
}
