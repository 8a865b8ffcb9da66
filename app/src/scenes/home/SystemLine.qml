import QtQuick
import Corvane 1.0

// A system line of the feed: centred, bold, in the chat's system colour on a dark strip.
Item {
    id: line
    property string text
    height: label.height + 20
    Rectangle {
        anchors.centerIn: parent
        width: Math.min(line.width, label.implicitWidth + 40); height: parent.height
        radius: 16
        color: Qt.rgba(0, 0, 0, 0.55)
    }
    Text {
        id: label
        objectName: "systemLine"
        width: line.width - 40
        anchors.centerIn: parent
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: line.text
        textFormat: Text.PlainText
        color: AppState._ChatSystemColor
        font.pixelSize: 26; font.bold: true
    }
}
