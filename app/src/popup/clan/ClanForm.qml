import QtQuick
import "../kit"
import ".."

// The clan form, "Create Clan" or "Edit Clan": the banner with the shield circle, the text
// fields, the tag slots, the status and required-score buttons, Submit and the hint.
Item {
    id: root
    property var ctl
    anchors.fill: parent

    Backdrop { ctl: root.ctl; dim: 0.5 }

    // A control's touch, reported to the controller with its start and end in root's units.
    component Touch: MouseArea {
        property point start
        signal ended(real sx, real sy, real ex, real ey, bool inside)
        anchors.fill: parent
        onPressed: function (m) { start = mapToItem(root, m.x, m.y) }
        onReleased: function (m) {
            var p = mapToItem(root, m.x, m.y)
            ended(start.x, start.y, p.x, p.y, containsMouse)
        }
    }

    Panel {
        id: panel
        width: 600
        bodyHeight: root.ctl.panelHeight - barHeight
        x: root.width / 2 - width / 2
        y: root.height / 2 - height / 2
        title: root.ctl.title
        onCloseClicked: root.ctl.closePressed()

        MouseArea { anchors.fill: parent; onClicked: root.ctl.panelTapped() }

        Column {
            width: parent.width
            y: 14
            spacing: 14

            Item {
                id: bannerArea
                objectName: "bannerArea"
                width: 560; height: 200
                anchors.horizontalCenter: parent.horizontalCenter
                ClanBanner { anchors.fill: parent; number: root.ctl.banner }
                Touch { onEnded: function (sx, sy, ex, ey, inside) { root.ctl.bannerReleased(sx, sy, ex, ey, inside) } }
                Image { x: parent.width - 52; y: 10; width: 40; height: 40; source: "qrc:/icons/iconEdit.png" }
                ClanShield {
                    objectName: "shieldCircle"
                    anchors.centerIn: parent
                    width: 136; height: 136
                    shield: root.ctl.shield
                    shieldFrame: root.ctl.shieldFrame
                    Touch { onEnded: function (sx, sy, ex, ey, inside) { root.ctl.shieldReleased(sx, sy, ex, ey, inside) } }
                    Image { x: parent.width - 30; y: parent.height - 34; width: 34; height: 34; source: "qrc:/icons/iconEdit.png" }
                }
            }

            LoginField {
                id: nameField
                objectName: "name"
                width: 520
                anchors.horizontalCenter: parent.horizontalCenter
                visible: root.ctl.hasNameField && root.ctl.fieldsVisible
                placeholder: "Clan Name..."
                hints: Qt.ImhNoPredictiveText
                enterKey: Qt.EnterKeyNext
                onEdited: function (t) { root.ctl.nameEdited(t) }
                onReturned: root.ctl.nameReturn()
            }
            // Keeps the layout while the field hides under a message.
            Item { width: 1; height: 80; visible: root.ctl.hasNameField && !root.ctl.fieldsVisible }

            Item {
                width: 520; height: 80
                anchors.horizontalCenter: parent.horizontalCenter
                LoginField {
                    id: descriptionField
                    objectName: "description"
                    anchors.fill: parent
                    visible: root.ctl.fieldsVisible
                    placeholder: root.ctl.descriptionPlaceholder
                    hints: Qt.ImhNoPredictiveText
                    enterKey: Qt.EnterKeyDone
                    onEdited: function (t) { root.ctl.descriptionEdited(t) }
                    onReturned: root.ctl.descriptionReturn()
                }
            }

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 16
                Repeater {
                    model: root.ctl.tags
                    delegate: TagChip {
                        required property int index
                        required property var modelData
                        objectName: "tag" + index
                        width: 170; height: 52
                        chip: modelData
                        Touch { onEnded: function (sx, sy, ex, ey, inside) { root.ctl.tagReleased(index, sx, sy, ex, ey, inside) } }
                    }
                }
            }

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 20
                Rectangle {
                    objectName: "statusButton"
                    width: 250; height: 90; radius: 20
                    color: root.ctl.statusFill
                    border.color: "white"; border.width: 2
                    Text {
                        anchors.centerIn: parent
                        text: root.ctl.statusText
                        color: "white"; font.bold: true; font.pixelSize: 30
                    }
                    Touch { onEnded: function (sx, sy, ex, ey, inside) { root.ctl.statusReleased(sx, sy, ex, ey, inside) } }
                }
                Rectangle {
                    objectName: "scoreButton"
                    width: 250; height: 90; radius: 20
                    color: root.ctl.scoreFill
                    border.color: "white"; border.width: 2
                    Column {
                        anchors.centerIn: parent
                        Text { anchors.horizontalCenter: parent.horizontalCenter; text: "Required Hiscore"; color: "white"; font.pixelSize: 24 }
                        Text {
                            objectName: "scoreValue"
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: root.ctl.scoreText
                            color: "white"; font.bold: true; font.pixelSize: 30
                        }
                    }
                    Touch { onEnded: function (sx, sy, ex, ey, inside) { root.ctl.scoreReleased(sx, sy, ex, ey, inside) } }
                }
            }

            Pill {
                objectName: "submit"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 260; height: 70
                label: "Submit"
                frameOfReference: root
                onReleasedAt: function (px, py, inside) { root.ctl.submitReleased(inside) }
            }

            Text {
                objectName: "hint"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Tap items to change clan details"
                color: Qt.rgba(1, 1, 1, 0.8); font.pixelSize: 24
            }
        }
    }
    Busy { visible: root.ctl.busy }

    Connections {
        target: root.ctl
        function onKeyboardHidden() { nameField.input.focus = false; descriptionField.input.focus = false }
        function onFocusRequested(field) {
            if (field === "name") nameField.input.forceActiveFocus()
            else descriptionField.input.forceActiveFocus()
        }
    }
}
