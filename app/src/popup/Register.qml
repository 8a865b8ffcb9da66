import QtQuick
import Corvane 1.0
import "kit"

// Create Account: username, e-mail and password with the accept button, and the
// privacy-policy link.
Item {
    id: root
    property var ctl
    anchors.fill: parent

    Backdrop { ctl: root.ctl; dim: 0.5 }

    Panel {
        id: panel
        width: 500
        bodyHeight: 780 - barHeight
        x: root.width / 2 - width / 2
        y: AppState.yOffset + 405 - height / 2
        title: "Create Account"
        onCloseClicked: root.ctl.closePressed()

        MouseArea { anchors.fill: parent; onClicked: root.ctl.panelTapped() }
        Column {
            width: parent.width; y: 10
            spacing: 16
            Image { anchors.horizontalCenter: parent.horizontalCenter; source: "qrc:/gfx/quillmereLogo.png"; width: 192; height: 153; fillMode: Image.PreserveAspectFit }
            Text {
                objectName: "description"
                width: 440; anchors.horizontalCenter: parent.horizontalCenter
                horizontalAlignment: Text.AlignHCenter; wrapMode: Text.Wrap
                text: root.ctl.text("RegisterDescription"); color: "white"; font.pixelSize: 26
            }
            LoginField {
                id: username
                objectName: "username"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: root.ctl.fieldsVisible
                placeholder: root.ctl.text("Username")
                hints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase | Qt.ImhPreferLatin
                onReturned: email.input.forceActiveFocus()
            }
            LoginField {
                id: email
                objectName: "email"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: root.ctl.fieldsVisible
                placeholder: root.ctl.text("Email")
                hints: Qt.ImhEmailCharactersOnly | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                onReturned: password.input.forceActiveFocus()
            }
            Item {
                width: 420; height: 80
                anchors.horizontalCenter: parent.horizontalCenter
                LoginField {
                    id: password
                    objectName: "password"
                    width: 350
                    visible: root.ctl.fieldsVisible
                    placeholder: root.ctl.text("Password")
                    masked: true
                    enterKey: Qt.EnterKeyDone
                    onEdited: function (t) { root.ctl.passwordEdited(t) }
                    onReturned: root.ctl.passwordReturn(username.text, email.text, password.text)
                }
                ImageButton {
                    objectName: "acceptBtn"
                    width: 60; height: 60
                    x: 360; anchors.verticalCenter: parent.verticalCenter
                    enabled: root.ctl.acceptEnabled
                    opacity: enabled ? 1 : 0.35
                    crossFallback: false
                    fallbackColor: "#5aa81c"
                    normalSource: "qrc:/gfx/acceptBtnD.png"
                    pressedSource: "qrc:/gfx/acceptBtnO.png"
                    onClicked: root.ctl.acceptPressed(username.text, email.text, password.text)
                }
            }
            Text {
                objectName: "policyBtn"
                anchors.horizontalCenter: parent.horizontalCenter
                text: root.ctl.text("PrivatePolicy")
                color: Qt.rgba(0.75, 0.88, 1, 1); font.pixelSize: 26; font.underline: true
                MouseArea { anchors.fill: parent; anchors.margins: -8; onClicked: root.ctl.policyPressed() }
            }
        }
    }
    Busy { visible: root.ctl.busy }
    Component.onCompleted: username.input.forceActiveFocus()
    Connections {
        target: root.ctl
        function onKeyboardHidden() { username.input.focus = false; email.input.focus = false; password.input.focus = false }
        function onClearPassword() { password.text = ""; username.input.forceActiveFocus() }
    }
}
