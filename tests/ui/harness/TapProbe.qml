import QtQuick

Rectangle {
    width: 200; height: 100; color: "teal"
    property int taps: 0
    Text { objectName: "label"; text: "taps " + parent.taps }
    MouseArea { objectName: "area"; anchors.fill: parent; onClicked: parent.taps++ }
}
