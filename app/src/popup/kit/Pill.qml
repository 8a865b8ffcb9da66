import QtQuick

// A rounded pill button with a white outline, a gloss stripe, a shadow 8 units below and
// a centred white bold label.
Item {
    id: pill
    property string label
    property color fill: Qt.rgba(0.64, 0.88, 0.13, 1)
    property int labelSize: 30
    // Touch positions are reported in this item's coordinates (the popup's, in content units).
    property Item frameOfReference: null
    readonly property bool pressed: area.pressed
    // Reports press and release positions so that a list can tell a tap from a drag.
    signal pressedAt(real x, real y)
    signal releasedAt(real x, real y, bool inside)
    signal clicked()
    width: 210; height: 60

    Rectangle {
        x: 0; y: 8; width: parent.width; height: parent.height
        radius: 22
        color: Qt.rgba(0, 0, 0, 0.35)
    }
    Rectangle {
        id: face
        anchors.fill: parent
        radius: 22
        color: area.pressed ? Qt.darker(pill.fill, 1.2) : pill.fill
        border.color: "white"; border.width: 2
        Rectangle {
            x: 10; y: 6; width: parent.width - 20; height: parent.height * 0.32
            radius: height / 2
            color: Qt.rgba(1, 1, 1, 0.28)
        }
    }
    Text {
        objectName: "pillLabel"
        anchors.centerIn: parent
        text: pill.label
        color: "white"
        font.bold: true
        font.pixelSize: pill.labelSize
        style: Text.Raised; styleColor: Qt.rgba(0, 0, 0, 0.3)
    }
    MouseArea {
        id: area
        anchors.fill: parent
        preventStealing: false
        onPressed: function (mouse) { var p = mapToItem(pill.frameOfReference, mouse.x, mouse.y); pill.pressedAt(p.x, p.y) }
        onReleased: function (mouse) { var p = mapToItem(pill.frameOfReference, mouse.x, mouse.y); pill.releasedAt(p.x, p.y, area.containsMouse) }
        onClicked: pill.clicked()
    }
}
