import QtQuick

// A label on a faint strip with the list button at its right end; the whole strip reacts.
Rectangle {
    id: strip
    property string label
    signal clicked()
    height: 64; radius: 14
    color: area.pressed ? Qt.rgba(1, 1, 1, 0.25) : Qt.rgba(1, 1, 1, 0.12)
    border.color: Qt.rgba(1, 1, 1, 0.3)
    Text {
        objectName: "label"
        x: 14; width: parent.width - 80
        anchors.verticalCenter: parent.verticalCenter
        text: strip.label
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: "white"; font.bold: true; font.pixelSize: 24
    }
    Image {
        x: parent.width - 58; anchors.verticalCenter: parent.verticalCenter
        width: 48; height: 50
        source: area.pressed ? "qrc:/gfx/listButtonO.png" : "qrc:/gfx/listButtonD.png"
    }
    MouseArea { id: area; anchors.fill: parent; onClicked: strip.clicked() }
}
