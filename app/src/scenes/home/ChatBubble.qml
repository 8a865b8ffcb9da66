import QtQuick
import Corvane 1.0

// A text of the feed: the sender's avatar beside a bubble with the name in bold above the
// text, and the heart at the bubble's top corner. Another player's text stands on the
// left in a dark fill, taps open the sender's profile and the heart likes it; the
// player's own stands on the right in blue, takes no taps, and its heart shows only once
// someone likes it.
Item {
    id: item
    objectName: "chatBubble"
    property string name
    property string text
    property int avatar: 1
    property bool isMe: false
    property int likeCount: 0
    property int heartFrame: 1
    property int heartPops: 0
    signal bubbleTapped()
    signal heartTapped()

    readonly property real avatarSize: 72
    readonly property real gap: 12
    readonly property real bubbleMax: width - avatarSize - gap - 24
    height: Math.max(avatarSize, bubble.height) + 8

    Rectangle {
        id: ring
        x: item.isMe ? item.width - width : 0
        y: 0; width: item.avatarSize; height: width; radius: width / 2
        color: "white"
        Image {
            objectName: "bubbleAvatar"
            anchors.centerIn: parent
            width: parent.width - 6; height: width
            source: "image://sprite/avatars/" + item.avatar
            sourceSize: Qt.size(144, 144)
        }
    }

    Rectangle {
        id: bubble
        objectName: item.isMe ? "ownBubble" : "otherBubble"
        readonly property real pad: 16
        width: Math.min(item.bubbleMax, Math.max(nameLine.implicitWidth, body.implicitWidth) + 2 * pad + 20)
        height: nameLine.height + body.height + 2 * pad + 4
        x: item.isMe ? item.width - item.avatarSize - item.gap - width : item.avatarSize + item.gap
        y: 4
        radius: 20
        color: item.isMe ? Qt.rgba(0, 0.5, 1, 0.7) : Qt.rgba(0, 0, 0, 0.55)
        border.color: Qt.rgba(1, 1, 1, 0.25); border.width: 1

        Text {
            id: nameLine
            objectName: "bubbleName"
            x: bubble.pad; y: bubble.pad
            width: Math.min(implicitWidth, item.bubbleMax - 2 * bubble.pad - 20)
            text: item.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: "white"; font.pixelSize: 24; font.bold: true
        }
        Text {
            id: body
            objectName: "bubbleText"
            x: bubble.pad; y: nameLine.y + nameLine.height + 4
            width: Math.min(implicitWidth, item.bubbleMax - 2 * bubble.pad - 20)
            text: item.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: "white"; font.pixelSize: 26
        }
        FeedTap {
            anchors.fill: parent
            enabled: !item.isMe
            space: item
            onTapped: item.bubbleTapped()
        }
    }

    // The heart rests at 0.7 and pops to 0.9 with every like that raises the count.
    Image {
        id: heart
        objectName: "heart"
        width: 64; height: 64
        x: item.isMe ? bubble.x - width / 2 + 4 : bubble.x + bubble.width - width / 2 - 4
        y: -14
        scale: 0.7
        source: "image://sprite/likeHearts/" + item.heartFrame
        sourceSize: Qt.size(96, 96)
        opacity: item.likeCount >= 1 ? 1 : (item.isMe ? 0 : 0.2)
        visible: opacity > 0
        SequentialAnimation {
            id: pop
            objectName: "heartPop"
            NumberAnimation { target: heart; property: "scale"; from: 0.7; to: 0.9; duration: 120; easing.type: Easing.OutQuad }
            NumberAnimation { target: heart; property: "scale"; to: 0.7; duration: 180; easing.type: Easing.OutBounce }
        }
        FeedTap {
            anchors.fill: parent
            anchors.margins: -8
            enabled: !item.isMe
            space: item
            onTapped: item.heartTapped()
        }
    }
    onHeartPopsChanged: pop.restart()
}
