import QtQuick
import Corvane 1.0

// The home feed: one item under the other, 15 units apart, newest at the bottom. A new
// item scrolls the feed to its end over 300 ms unless the player's finger is on it.
ListView {
    id: list
    // True while a finger is on the feed (pressed or dragging).
    readonly property bool touching: press.active || dragging
    // Width of the column the items use; the side buttons stand to its right.
    readonly property real column: width - 130
    clip: true
    spacing: 15
    topMargin: 15
    bottomMargin: 10
    boundsBehavior: Flickable.StopAtBounds
    cacheBuffer: 400

    PointHandler { id: press }

    NumberAnimation {
        id: scroller
        target: list; property: "contentY"
        duration: 300; easing.type: Easing.OutQuad
        // Items of other heights than the view guessed came into view on the way: the rest
        // of the way at once.
        onFinished: if (!list.touching && !list.atYEnd) list.jumpToEnd()
    }
    // The end of the view, with the space kept below the last item.
    function jumpToEnd() {
        list.positionViewAtEnd()
        list.contentY = Math.max(list.contentY, list.originY + list.contentHeight + list.bottomMargin - list.height)
    }
    function scrollToEnd() {
        if (list.touching || list.count === 0) return
        var from = list.contentY
        list.jumpToEnd()
        var to = list.contentY
        if (to <= from + 1) return
        list.contentY = from
        scroller.from = from
        scroller.to = to
        scroller.restart()
    }
    Connections {
        target: list.model
        function onItemAdded() { Qt.callLater(list.scrollToEnd) }
    }

    delegate: Loader {
        id: slot
        required property int index
        required property int eventCode
        required property string text
        required property int avatar
        required property string playerCountText
        required property bool joinVisible
        required property var rows
        required property string username
        required property bool isMe
        required property int likeCount
        required property int heartFrame
        required property int heartPops
        x: 20
        width: list.column
        sourceComponent: eventCode === 102 ? textBubble : eventCode === 101 ? joinLine
                       : eventCode === 104 ? roomCard : eventCode === 106 ? topPlayers
                       : eventCode === 105 ? systemLine : null

        Component {
            id: systemLine
            SystemLine { width: slot.width; text: slot.text }
        }
        Component {
            id: joinLine
            SystemLine { width: slot.width; text: slot.text; bold: false }
        }
        Component {
            id: textBubble
            ChatBubble {
                width: slot.width
                name: slot.username
                text: slot.text
                avatar: slot.avatar
                isMe: slot.isMe
                likeCount: slot.likeCount
                heartFrame: slot.heartFrame
                heartPops: slot.heartPops
                onBubbleTapped: { Qt.inputMethod.hide(); list.model.bubblePressed(slot.index) }
                onHeartTapped: list.model.heartPressed(slot.index)
            }
        }
        Component {
            id: roomCard
            RoomCard {
                width: slot.width
                hostLine: slot.text
                avatar: slot.avatar
                playerLine: slot.playerCountText
                joinVisible: slot.joinVisible
                onJoin: list.model.joinPressed(slot.index)
            }
        }
        Component {
            id: topPlayers
            TopPlayersCard {
                width: slot.width
                title: slot.text
                rows: slot.rows
                onTapped: list.model.boardPressed(slot.index)
            }
        }
    }
}
