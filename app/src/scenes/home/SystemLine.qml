import QtQuick
import Corvane 1.0

// A line of the feed in the chat's system colour on a dark strip, centred: bold for the
// feed's own notices, plain for another player's join notice.
Item {
    id: line
    property string text
    property bool bold: true
    height: label.height + 20
    Rectangle {
        anchors.centerIn: parent
        width: Math.min(line.width, label.implicitWidth + 40); height: parent.height
        radius: 16
        color: Qt.rgba(0, 0, 0, 0.55)
    }
    Text {
        id: label
        objectName: line.bold ? "systemLine" : "joinLine"
        width: line.width - 40
        anchors.centerIn: parent
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: line.text
        textFormat: Text.PlainText
        color: AppState._ChatSystemColor
        font.pixelSize: 26; font.bold: line.bold
    }
}
