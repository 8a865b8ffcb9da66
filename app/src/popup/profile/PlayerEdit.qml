import QtQuick
import Corvane 1.0
import ".."
import "../kit"

// "Edit Profile": the player-frame box, the avatar on its gradient circle, the about-me
// field and Submit. The panel stands higher than other popups.
Item {
    id: root
    property var ctl
    anchors.fill: parent

    Backdrop { ctl: root.ctl; dim: 0.5 }

    Panel {
        id: panel
        width: 520
        bodyHeight: 600 - barHeight
        x: root.width / 2 - width / 2
        y: root.height / 3 - height / 2
        title: "Edit Profile"
        onCloseClicked: root.ctl.closePressed()

        Item {
            objectName: "playerFrameBox"
            x: (parent.width - width) / 2; y: 20
            width: 440; height: 110
            clip: true
            Image {
                objectName: "playerFrameFill"
                anchors.fill: parent
                source: "qrc:/gfx/playerFrame-" + root.ctl.playerFrame + ".png"
                fillMode: Image.Tile
                sourceSize: Qt.size(256, 256)
                horizontalAlignment: Image.AlignLeft
                verticalAlignment: Image.AlignTop
            }
            Rectangle { anchors.fill: parent; color: "transparent"; border.color: "white"; border.width: 3; radius: 8 }
            Image { x: parent.width - 54; y: parent.height - 54; width: 44; height: 44; source: "qrc:/icons/iconEdit.png" }
            MouseArea {
                anchors.fill: parent
                property point start
                onPressed: function (m) { start = mapToItem(root, m.x, m.y) }
                onReleased: function (m) {
                    var p = mapToItem(root, m.x, m.y)
                    root.ctl.playerFrameReleased(start.x, start.y, p.x, p.y, containsMouse)
                }
            }
        }
        AvatarCircle {
            objectName: "avatarCircle"
            x: (parent.width - width) / 2; y: 150
            width: 170
            avatar: root.ctl.avatar
            frameIndex: root.ctl.avatarFrame
            Image { x: parent.width - 46; y: parent.height - 48; width: 42; height: 42; source: "qrc:/icons/iconEdit.png" }
            MouseArea {
                anchors.fill: parent
                property point start
                onPressed: function (m) { start = mapToItem(root, m.x, m.y) }
                onReleased: function (m) {
                    var p = mapToItem(root, m.x, m.y)
                    root.ctl.avatarReleased(start.x, start.y, p.x, p.y, containsMouse)
                }
            }
        }
        LoginField {
            id: about
            objectName: "about"
            x: (parent.width - width) / 2; y: 340
            width: 460
            visible: root.ctl.fieldsVisible
            placeholder: "Update your status..."
            fontSize: 30
            hints: Qt.ImhNoPredictiveText
            enterKey: Qt.EnterKeyDone
            onEdited: function (t) { root.ctl.aboutEdited(t) }
        }
        Pill {
            objectName: "submit"
            x: (parent.width - width) / 2; y: 440
            width: 240; label: "Submit"
            onClicked: root.ctl.submitPressed(about.text)
        }
    }
    Busy { visible: root.ctl.busy }

    Connections {
        target: about.input
        function onEditingFinished() { root.ctl.aboutEditEnded(about.text) }
    }
    Connections {
        target: root.ctl
        function onKeyboardHidden() { about.input.focus = false; Qt.inputMethod.hide() }
        function onFocusRequested() { about.input.forceActiveFocus() }
    }
}
