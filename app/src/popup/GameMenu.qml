import QtQuick
import "kit"

// The game menu. Layout only: ctl (GameMenuController) decides what each button does.
Item {
    id: root
    property var ctl
    anchors.fill: parent

    Backdrop { ctl: root.ctl; dim: 0.5 }

    Panel {
        id: panel
        width: 440
        bodyHeight: 700 - barHeight
        x: root.width / 2 - width / 2
        y: root.height / 2 - height / 2
        title: "Game Menu"
        onCloseClicked: root.ctl.closePressed()

        Flickable {
            id: list
            anchors.fill: parent
            anchors.margins: 12
            contentHeight: column.height
            clip: true
            Column {
                id: column
                width: list.width
                spacing: 10
                // The seven buttons share what the info lines leave, so the last one shows
                // without scrolling on every screen.
                readonly property int lines: root.ctl.offline ? 2 : 3
                readonly property real pillHeight: Math.max(44, Math.min(60,
                    Math.floor((list.height - lines * (34 + spacing) - 8 - 6 * spacing) / 7)))
                Text { objectName: "gameLine"; height: 34; text: "Game: Card Game"; color: "white"; font.pixelSize: 28; font.bold: true }
                Text { objectName: "modeLine"; height: 34; text: "Mode: " + (root.ctl.offline ? "Solo Play" : "Multiplayer"); color: "white"; font.pixelSize: 28; font.bold: true }
                Text { objectName: "hostLine"; height: 34; visible: !root.ctl.offline; text: root.ctl.hostLine; color: "white"; font.pixelSize: 28; font.bold: true }
                Repeater {
                    model: ["sound", "partnerSigns", "signsInfo", "rules", "conduct", "support", "last"]
                    delegate: Pill {
                        objectName: "menu_" + modelData
                        width: column.width
                        height: column.pillHeight
                        label: {
                            switch (modelData) {
                            case "sound": return root.ctl.soundLabel
                            case "partnerSigns": return root.ctl.partnerLabel
                            case "signsInfo": return "P. Signs Info"
                            case "rules": return "Game Rules"
                            case "conduct": return "Code of Conduct"
                            case "support": return "Support"
                            default: return root.ctl.lastLabel
                            }
                        }
                        fill: modelData === "last" ? Qt.rgba(0.84, 0.28, 0.13, 1) : Qt.rgba(0.2, 0.55, 0.85, 1)
                        onClicked: root.ctl.press(modelData)
                    }
                }
            }
        }
    }
}
