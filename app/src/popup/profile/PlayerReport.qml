import QtQuick
import Corvane 1.0
import ".."
import "../kit"

// "Report Player": the reported player's picture and name, the comment field, the reason
// button and Submit.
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
        title: "Report Player"
        onCloseClicked: root.ctl.closePressed()

        AvatarCircle {
            objectName: "avatarCircle"
            x: (parent.width - width) / 2; y: 16
            width: 150
            avatar: root.ctl.avatar
            frameIndex: root.ctl.avatarFrame
        }
        Text {
            objectName: "displayName"
            y: 176; width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.ctl.displayName
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: "white"; font.bold: true; font.pixelSize: 34
        }
        LoginField {
            id: comment
            objectName: "comment"
            x: (parent.width - width) / 2; y: 236
            width: 460
            visible: root.ctl.fieldsVisible
            placeholder: "Enter reason for report..."
            fontSize: 28
            hints: Qt.ImhNoPredictiveText
            enterKey: Qt.EnterKeyDone
            onEdited: function (t) { root.ctl.commentEdited(t) }
        }
        Pill {
            objectName: "reason"
            x: (parent.width - width) / 2; y: 336
            width: 460; labelSize: 23
            fill: Qt.rgba(0.2, 0.55, 0.95, 1)
            label: root.ctl.reasonLabel
            onClicked: root.ctl.reasonPressed()
        }
        Pill {
            objectName: "submit"
            x: (parent.width - width) / 2; y: 426
            width: 240; label: "Submit"
            onClicked: root.ctl.submitPressed()
        }
    }
    Busy { visible: root.ctl.busy }

    Connections {
        target: root.ctl
        function onKeyboardHidden() { comment.input.focus = false; Qt.inputMethod.hide() }
        function onFocusRequested() { comment.input.forceActiveFocus() }
    }
}
