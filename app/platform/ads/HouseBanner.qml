import QtQuick

// The house banner: a strip at the bottom of the screen, 100 units high.
Rectangle {
    id: banner
    property var plugin
    objectName: "houseBanner"
    width: parent ? parent.width : 640
    height: 100
    y: parent ? parent.height - height : 0
    gradient: Gradient {
        GradientStop { position: 0; color: "#1d3b5a" }
        GradientStop { position: 1; color: "#0d1f33" }
    }
    Rectangle { width: parent.width; height: 3; color: "#f2c14e" }
    Row {
        anchors.centerIn: parent
        spacing: 18
        Rectangle {
            width: 56; height: 56; radius: 12; color: "#f2c14e"
            anchors.verticalCenter: parent.verticalCenter
            Text { anchors.centerIn: parent; text: "\u2660"; font.pixelSize: 38; color: "#1d3b5a" }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            Text { text: "Bring a partner to the table"; color: "white"; font.pixelSize: 26; font.bold: true }
            Text { text: "Invite a friend and play Corvane together"; color: "#c9d8e8"; font.pixelSize: 18 }
        }
    }
    MouseArea { anchors.fill: parent; onClicked: banner.plugin.clickAd(0) }
}
