import QtQuick
import Corvane 1.0
import "kit"

// The login popup: logo, description, e-mail and password with the accept button, and
// the forgotten-password link.
Item {
    id: root
    property var ctl
    anchors.fill: parent

    Backdrop { ctl: root.ctl; dim: 0.5 }

    Panel {
        id: panel
        width: 500
        bodyHeight: 680 - barHeight
        x: root.width / 2 - width / 2
        y: AppState.yOffset + 355 - height / 2
        title: "Login"
        onCloseClicked: root.ctl.closePressed()

        MouseArea { anchors.fill: parent; onClicked: root.ctl.panelTapped() }
        Column {
            width: parent.width
            y: 10
            spacing: 16
            Image { anchors.horizontalCenter: parent.horizontalCenter; source: "qrc:/gfx/quillmereLogo.png"; width: 192; height: 153; fillMode: Image.PreserveAspectFit }
            Text {
                objectName: "description"
                width: 440; anchors.horizontalCenter: parent.horizontalCenter
                horizontalAlignment: Text.AlignHCenter; wrapMode: Text.Wrap
                text: root.ctl.text("LoginDescription"); color: "white"; font.pixelSize: 26
            }
            LoginField {
                id: email
                objectName: "email"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: root.ctl.fieldsVisible
                placeholder: root.ctl.text("Email")
                hints: Qt.ImhEmailCharactersOnly | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                enterKey: Qt.EnterKeyNext
                text: root.ctl.email
                onEdited: function (t) { root.ctl.emailEdited(t) }
                onReturned: root.ctl.emailReturn()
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
                    text: root.ctl.password
                    onEdited: function (t) { root.ctl.passwordEdited(t) }
                    onReturned: root.ctl.passwordReturn()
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
                    onClicked: root.ctl.acceptPressed()
                }
            }
            Text {
                objectName: "forgotBtn"
                anchors.horizontalCenter: parent.horizontalCenter
                text: root.ctl.text("ForgotPassword")
                color: Qt.rgba(0.75, 0.88, 1, 1); font.pixelSize: 26; font.underline: true
                MouseArea { anchors.fill: parent; anchors.margins: -8; onClicked: root.ctl.forgotPressed() }
            }
        }
    }
    Busy { visible: root.ctl.busy }

    function focusField() {
        if (root.ctl.focusField === "password") password.input.forceActiveFocus()
        else email.input.forceActiveFocus()
    }
    Component.onCompleted: focusField()
    Connections {
        target: root.ctl
        function onFocusChanged() { root.focusField() }
        function onFieldsChanged() {
            if (password.text !== root.ctl.password) password.text = root.ctl.password
            if (email.text !== root.ctl.email) email.text = root.ctl.email
        }
        function onKeyboardHidden() { email.input.focus = false; password.input.focus = false }
    }
}
