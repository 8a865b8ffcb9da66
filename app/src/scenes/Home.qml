import QtQuick
import Corvane 1.0
import "../popup/kit"
import "home"

// The home hub: the top bar (menu, profile strip, Play, players online, the chat label and
// the chat field), the feed below it and the side buttons over the feed. Popups are put
// into this view by the controller.
Item {
    id: scene
    objectName: "home"
    property string sceneName
    property var params
    width: AppState.sW
    height: AppState.sH

    readonly property alias controller: controller
    readonly property real sW: AppState.sW
    readonly property real yOff: AppState.yOffset
    readonly property real barBottom: yOff + 250
    // The feed stops above the banner's strip.
    readonly property real bannerHeight: 100

    HomeScene {
        id: controller
        view: scene
        onChatFocusRequested: chatInput.forceActiveFocus()
        onChatTextChanged: if (chatInput.text !== chatText) chatInput.text = chatText
    }

    // ---- the top bar
    Rectangle {
        objectName: "topBar"
        width: scene.width; height: scene.barBottom
        color: Qt.rgba(0, 0, 0, 0.3)
    }

    ImageButton {
        objectName: "menuBtn"
        x: 16; y: scene.yOff + 18
        width: 84; height: 86
        normalSource: "qrc:/gfx/menuBtnD.png"
        pressedSource: "qrc:/gfx/menuBtnO.png"
        onClicked: controller.menuPressed()
    }

    // The profile strip: avatar, name, and the clan shield when the player has one.
    Item {
        id: strip
        objectName: "profileStrip"
        x: 112; y: scene.yOff + 22
        height: 78
        width: controller.hasShield ? 300 : 232
        Rectangle {
            anchors.fill: parent
            radius: 39
            color: Qt.rgba(0, 0, 0, 0.45)
            border.color: Qt.rgba(1, 1, 1, 0.6); border.width: 2
        }
        Rectangle {
            id: avatarRing
            x: 4; y: 4; width: 70; height: 70; radius: 35
            color: "white"
            Image {
                objectName: "stripAvatar"
                anchors.centerIn: parent
                width: 64; height: 64
                source: "image://sprite/avatars/" + controller.avatar
                sourceSize: Qt.size(128, 128)
            }
        }
        Text {
            objectName: "stripName"
            x: 84; width: strip.width - x - (controller.hasShield ? 76 : 16)
            anchors.verticalCenter: parent.verticalCenter
            text: controller.displayName
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: "white"; font.pixelSize: 28; font.bold: true
        }
        Image {
            objectName: "stripShield"
            visible: controller.hasShield
            x: strip.width - 70; y: 7; width: 64; height: 64
            source: "image://sprite/shield/" + controller.shield
            sourceSize: Qt.size(128, 128)
        }
        MouseArea {
            anchors.fill: parent
            onReleased: function (m) { if (containsMouse) controller.stripReleased() }
        }
    }

    Pill {
        id: play
        objectName: "playBtn"
        x: scene.sW - width - 20; y: scene.yOff + 22
        width: 190; height: 78
        label: "Play"
        labelSize: 40
        onClicked: controller.playPressed()
        SequentialAnimation {
            objectName: "playPulse"
            running: controller.pulsing
            loops: Animation.Infinite
            onStopped: play.scale = 1
            NumberAnimation { target: play; property: "scale"; to: 0.8; duration: 500; easing.type: Easing.InOutQuad }
            NumberAnimation { target: play; property: "scale"; to: 1; duration: 500; easing.type: Easing.InOutQuad }
        }
    }

    Text {
        objectName: "playersOnline"
        x: 24; y: scene.yOff + 118
        text: controller.playersOnline
        color: "white"; font.pixelSize: 26; font.bold: true
        style: Text.Raised; styleColor: Qt.rgba(0, 0, 0, 0.4)
    }
    Text {
        objectName: "chatLabel"
        x: scene.sW / 2; width: scene.sW / 2 - 24; y: scene.yOff + 118
        horizontalAlignment: Text.AlignRight
        text: controller.chatLabel
        textFormat: Text.PlainText
        elide: Text.ElideLeft
        color: Qt.rgba(0.85, 0.92, 1, 1); font.pixelSize: 26
        style: Text.Raised; styleColor: Qt.rgba(0, 0, 0, 0.4)
    }

    // The chat field; hidden while a popup of home stands over it.
    Item {
        id: chatRow
        objectName: "chatField"
        visible: controller.chatFieldVisible
        x: 16; y: scene.yOff + 160
        width: scene.sW - 32; height: 74
        Rectangle {
            width: chatRow.width - 96; height: parent.height
            radius: 18
            color: Qt.rgba(1, 1, 1, 0.92)
            border.color: Qt.rgba(0, 0, 0, 0.25)
            TextInput {
                id: chatInput
                objectName: "chatInput"
                // Editing fades the chat button; it comes back when editing ends or the text empties.
                property bool editing: false
                x: 20; width: parent.width - 40
                anchors.verticalCenter: parent.verticalCenter
                color: "#222"; font.pixelSize: 30
                clip: true
                inputMethodHints: Qt.ImhNoPredictiveText
                EnterKey.type: Qt.EnterKeyDone
                onTextEdited: { controller.chatText = text; if (text !== controller.chatText) text = controller.chatText }
                onTextChanged: if (text.length === 0) editing = false
                onActiveFocusChanged: editing = activeFocus
                onAccepted: controller.returnPressed()
                Text {
                    anchors.fill: parent
                    verticalAlignment: Text.AlignVCenter
                    visible: chatInput.text.length === 0 && !chatInput.activeFocus
                    text: "Type something..."
                    color: Qt.rgba(0, 0, 0, 0.4); font.pixelSize: 30
                }
            }
        }
        // Send and Change Chat take turns in one place: send while the field holds text.
        ImageButton {
            objectName: "changeChatBtn"
            visible: controller.changeChatVisible
            enabled: visible
            x: chatRow.width - 84; y: -4
            width: 82; height: 84
            normalSource: "qrc:/gfx/chatOptionsBtnD.png"
            pressedSource: "qrc:/gfx/chatOptionsBtnO.png"
            onClicked: controller.changeChatPressed()
        }
        ImageButton {
            objectName: "sendBtn"
            visible: controller.sendVisible
            enabled: visible
            x: chatRow.width - 84; y: -4
            width: 82; height: 84
            normalSource: "qrc:/gfx/moveUpBtnD.png"
            pressedSource: "qrc:/gfx/moveUpBtnO.png"
            onClicked: controller.sendPressed()
        }
    }

    // ---- the feed
    Feed {
        id: feed
        objectName: "feed"
        y: scene.barBottom
        width: scene.width
        height: scene.height - scene.barBottom - scene.bannerHeight
        model: controller.feed
        onTouchingChanged: if (touching) Qt.inputMethod.hide()
    }

    // ---- the side buttons over the feed: own profile, clan, chat
    Column {
        objectName: "sideButtons"
        x: scene.sW - 104; y: scene.barBottom + 24
        spacing: 18
        opacity: feed.touching ? 0.3 : 1
        Behavior on opacity { NumberAnimation { duration: 150 } }

        SideButton {
            objectName: "profileBtn"
            onClicked: controller.profilePressed()
            Image {
                anchors.centerIn: parent
                width: 70; height: 70
                source: "image://sprite/avatars/" + controller.avatar
                sourceSize: Qt.size(128, 128)
            }
        }
        SideButton {
            objectName: "clanBtn"
            ringColor: "#7a4fc9"
            onClicked: controller.clanPressed()
            Image {
                anchors.centerIn: parent
                width: 70; height: 70
                source: "image://sprite/shield/" + controller.shield
                sourceSize: Qt.size(128, 128)
            }
        }
        ImageButton {
            objectName: "chatBtn"
            width: 86; height: 88
            normalSource: "qrc:/gfx/chatBtnD.png"
            pressedSource: "qrc:/gfx/chatBtnO.png"
            opacity: chatInput.editing ? 0.3 : 1
            enabled: !chatInput.editing
            onClicked: controller.chatPressed()
        }
    }
}
