import QtQuick

// A tag chip: a rounded plate in the tag's colour at 0.9, the label in white bold.
Item {
    id: chip
    property var chip: ({ label: "", color: "white" })
    property int labelSize: 22
    width: 150; height: 44
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: chip.chip.color
        opacity: 0.9
        border.color: Qt.rgba(0, 0, 0, 0.2); border.width: 1
    }
    Text {
        objectName: "chipLabel"
        anchors.centerIn: parent
        width: parent.width - 12
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideNone
        textFormat: Text.PlainText
        text: chip.chip.label
        color: "white"; font.bold: true; font.pixelSize: chip.labelSize
        style: Text.Outline; styleColor: Qt.rgba(0, 0, 0, 0.35)
    }
}
