import QtQuick
import "kit"

// Forgot Password: the e-mail field with its accept button.
Item {
    id: root
    property var ctl
    anchors.fill: parent

    Backdrop { ctl: root.ctl; dim: 0.5 }

    Panel {
        id: panel
        width: 500
        bodyHeight: 640 - barHeight
        x: root.width / 2 - width / 2
        y: 0.33 * root.height - height / 2
        title: "Forgot Password"
        onCloseClicked: root.ctl.closePressed()

        Column {
            width: parent.width; y: 10
            spacing: 18
            Image { anchors.horizontalCenter: parent.horizontalCenter; source: "qrc:/gfx/quillmereLogo.png"; width: 192; height: 153; fillMode: Image.PreserveAspectFit }
            Text {
                objectName: "description"
                width: 440; anchors.horizontalCenter: parent.horizontalCenter
                horizontalAlignment: Text.AlignHCenter; wrapMode: Text.Wrap
                text: root.ctl.text("ForgotPasswordDescription"); color: "white"; font.pixelSize: 26
            }
            Item {
                width: 420; height: 80
                anchors.horizontalCenter: parent.horizontalCenter
                LoginField {
                    id: email
                    objectName: "email"
                    width: 350
                    visible: root.ctl.fieldsVisible
                    placeholder: "Email"
                    hints: Qt.ImhEmailCharactersOnly | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                    enterKey: Qt.EnterKeyGo
                    onEdited: function (t) { root.ctl.edited(t) }
                    onReturned: root.ctl.returnPressed(email.text)
                    Component.onCompleted: input.forceActiveFocus()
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
                    onClicked: root.ctl.acceptPressed(email.text)
                }
            }
        }
    }
    Busy { visible: root.ctl.busy }
    Connections {
        target: root.ctl
        function onKeyboardHidden() { email.input.focus = false }
    }
}
