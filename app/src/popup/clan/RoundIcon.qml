import QtQuick

// A round corner button drawn in the app's colours: "home", "add", "search", "settings".
Item {
    id: button
    property string kind: "search"
    property color fill: "#2f87d8"
    signal clicked()
    width: 60; height: 60

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: area.pressed ? Qt.darker(button.fill, 1.3) : button.fill
        border.color: "white"; border.width: 3
    }
    Canvas {
        id: glyph
        anchors.fill: parent
        property string kind: button.kind
        onKindChanged: requestPaint()
        onPaint: {
            var c = getContext("2d")
            var w = width, h = height
            c.reset()
            c.strokeStyle = "white"; c.fillStyle = "white"
            c.lineWidth = w * 0.09; c.lineCap = "round"; c.lineJoin = "round"
            c.beginPath()
            if (kind === "add") {
                c.moveTo(w * 0.5, h * 0.28); c.lineTo(w * 0.5, h * 0.72)
                c.moveTo(w * 0.28, h * 0.5); c.lineTo(w * 0.72, h * 0.5)
                c.stroke()
            } else if (kind === "home") {
                c.moveTo(w * 0.24, h * 0.5); c.lineTo(w * 0.5, h * 0.27); c.lineTo(w * 0.76, h * 0.5)
                c.moveTo(w * 0.33, h * 0.46); c.lineTo(w * 0.33, h * 0.72); c.lineTo(w * 0.67, h * 0.72); c.lineTo(w * 0.67, h * 0.46)
                c.stroke()
            } else if (kind === "settings") {
                c.arc(w * 0.5, h * 0.5, w * 0.14, 0, Math.PI * 2)
                c.stroke()
                c.beginPath()
                for (var i = 0; i < 8; ++i) {
                    var a = i * Math.PI / 4
                    c.moveTo(w * 0.5 + Math.cos(a) * w * 0.2, h * 0.5 + Math.sin(a) * h * 0.2)
                    c.lineTo(w * 0.5 + Math.cos(a) * w * 0.29, h * 0.5 + Math.sin(a) * h * 0.29)
                }
                c.stroke()
            } else {
                c.arc(w * 0.44, h * 0.44, w * 0.16, 0, Math.PI * 2)
                c.moveTo(w * 0.56, h * 0.56); c.lineTo(w * 0.72, h * 0.72)
                c.stroke()
            }
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
