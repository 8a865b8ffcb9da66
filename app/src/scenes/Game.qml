import QtQuick
import Corvane 1.0

// The table scene's view. Everything it draws is read from the controller (GameScene),
// which projects the match engine's model; touches go back to it.
Item {
    id: scene
    objectName: "game"
    property string sceneName
    property var params
    width: AppState.sW
    height: AppState.sH

    readonly property alias controller: table
    readonly property real sW: AppState.sW
    readonly property real sH: AppState.sH
    readonly property real hW: AppState.hW
    readonly property real hH: AppState.hH
    readonly property real yOff: AppState.yOffset
    readonly property bool isShort: AppState.isShort
    readonly property real t: 1 / table.timeScale
    readonly property point centre: isShort ? Qt.point(hW, 335) : Qt.point(hW, 390 + yOff)
    readonly property real k: isShort ? 82 : 0

    GameScene { id: table }

    Component.onCompleted: {
        table.setView(scene)
        table.start(scene.params)
    }

    function offScreen(pos) {
        switch (pos) {
        case 2: return Qt.point(sW + 100, hH - 200)
        case 3: return Qt.point(hW, -100)
        case 4: return Qt.point(-100, hH - 200)
        default: return Qt.point(hW, sH + 100)
        }
    }
    function trickSlot(pos) {
        switch (pos) {
        case 2: return Qt.point(centre.x + 105, centre.y)
        case 3: return Qt.point(centre.x, centre.y - 75)
        case 4: return Qt.point(centre.x - 105, centre.y)
        default: return Qt.point(centre.x, centre.y + 75)
        }
    }
    function handSlot(i) {   // 0-based slot
        var c = i % 6 + 1
        return Qt.point(hW - 105 * (c - 3.5), i < 6 ? sH - 220 : sH - 370)
    }
    function teamColour(team, a) { return team === 1 ? Qt.rgba(0, 0.5, 1, a) : Qt.rgba(1, 0, 0, a) }

    // A card of the card sheet, centred on (cx, cy).
    component CardSprite: Image {
        property int frame: 53
        property real cx: 0
        property real cy: 0
        width: 100; height: 145
        x: cx - width / 2; y: cy - height / 2
        source: "qrc:/sprites/cardSheet.png"
        sourceClipRect: table.frameRect("sprites/cardSheet", frame)
        smooth: true
    }

    // ---- header band
    Rectangle {
        width: sW + 40; height: 180
        x: hW - width / 2; y: yOff - height / 2
        color: Qt.rgba(0, 0, 0, 0.25)
    }
    Image { source: "qrc:/gfx/homeLogo.png"; width: 262; height: 55; x: 151 - 131; y: 39 + yOff - 27.5 }

    // ---- scoreboard
    Item {
        objectName: "scoreboard"
        scale: isShort ? 0.9 : 1
        transformOrigin: Item.TopRight
        width: 150; height: 84
        x: sW - 110 - width / 2; y: AppState.aspectRatio > 1.9 ? 110 : 44
        Repeater {
            model: 2
            Rectangle {
                x: index * 76; width: 70; height: 84; radius: 10
                color: index === 0 ? Qt.rgba(0, 0.5, 1, 0.75) : Qt.rgba(1, 0, 0, 0.5)
                Text { objectName: "score" + index; anchors.horizontalCenter: parent.horizontalCenter; y: 0
                       text: table.score[index]; color: "white"; font.bold: true; font.pixelSize: 42
                       onTextChanged: pulse1.restart()
                       SequentialAnimation on scale { id: pulse1; running: false
                           NumberAnimation { to: 1.3; duration: 100 } NumberAnimation { to: 1; duration: 100 } } }
                Text { objectName: "gamePts" + index; anchors.horizontalCenter: parent.horizontalCenter; y: 50
                       text: table.gamePoints[index]; color: "white"; font.bold: true; font.pixelSize: 23
                       onTextChanged: pulse2.restart()
                       SequentialAnimation on scale { id: pulse2; running: false
                           NumberAnimation { to: 1.15; duration: 100 } NumberAnimation { to: 1; duration: 100 } } }
            }
        }
    }

    // ---- kicked cards
    Item {
        id: kickStack
        objectName: "kickStack"
        property bool fanned: false
        CardSprite { opacity: 0.3; frame: table.backFrame; cx: sW - 57.5; cy: 180 + yOff; scale: 0.8 }
        Repeater {
            model: table.kicks
            CardSprite {
                objectName: "kick" + index
                frame: modelData
                scale: 0.8
                cx: sW - 57.5
                cy: 180 + yOff + (kickStack.fanned ? 50 * index : 0)
                id: kc
                Behavior on cy { NumberAnimation { duration: 250 } }
                Component.onCompleted: kickFly.start()
                ParallelAnimation {
                    id: kickFly
                    NumberAnimation { target: kc; property: "x"; from: offScreen(table.dealerPos).x - 50; to: kc.cx - 50; duration: 500 * scene.t }
                    NumberAnimation { target: kc; property: "y"; from: offScreen(table.dealerPos).y - 72; to: kc.cy - 72; duration: 500 * scene.t }
                    NumberAnimation { target: kc; property: "rotation"; from: Math.random() * 720 - 360; to: 0; duration: 500 * scene.t }
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: index === table.kicks.length - 1
                    onClicked: { kickStack.fanned = true; unfan.restart() }
                }
            }
        }
        Timer { id: unfan; interval: 2250; onTriggered: kickStack.fanned = false }
    }

    // ---- trick
    Item {
        objectName: "trickArea"
        Repeater {
            model: 4
            CardSprite { opacity: 0.3; frame: table.backFrame; cx: trickSlot(index + 1).x; cy: trickSlot(index + 1).y }
        }
        Repeater {
            model: 4
            CardSprite {
                id: tc
                objectName: "trick" + (index + 1)
                readonly property int pos: index + 1
                readonly property int card: table.trick[index]
                visible: card > 0
                frame: card > 0 ? card : table.backFrame
                property point home: table.sweepPos > 0 ? offScreen(table.sweepPos) : trickSlot(pos)
                cx: home.x; cy: home.y
                Behavior on cx { enabled: table.sweepPos > 0; NumberAnimation { duration: 300 * scene.t } }
                Behavior on cy { enabled: table.sweepPos > 0; NumberAnimation { duration: 300 * scene.t } }
                onCardChanged: if (card > 0 && pos !== 1) fly.restart()
                ParallelAnimation {
                    id: fly
                    NumberAnimation { target: tc; property: "x"; from: offScreen(tc.pos).x - 50; to: trickSlot(tc.pos).x - 50; duration: 200 * scene.t }
                    NumberAnimation { target: tc; property: "y"; from: offScreen(tc.pos).y - 72; to: trickSlot(tc.pos).y - 72; duration: 200 * scene.t }
                }
            }
        }
    }

    // ---- card backs dealt to the other seats: from the dealer's side to the seat's
    Repeater {
        id: flyers
        model: 4
        CardSprite {
            id: fl
            frame: table.backFrame
            visible: flight.running
            function go(from) {
                var a = offScreen(from), b = offScreen(index + 1)
                fx.from = a.x - 50; fx.to = b.x - 50; fy.from = a.y - 72; fy.to = b.y - 72
                fr.to = Math.random() * 360 - 180
                flight.restart()
            }
            ParallelAnimation {
                id: flight
                NumberAnimation { id: fx; target: fl; property: "x"; duration: 500 * scene.t }
                NumberAnimation { id: fy; target: fl; property: "y"; duration: 500 * scene.t }
                NumberAnimation { id: fr; target: fl; property: "rotation"; from: 0; duration: 500 * scene.t }
            }
        }
    }

    // ---- seat badges
    Item {
        id: badges
        objectName: "badges"
        x: centre.x; y: centre.y
        Repeater {
            model: 4
            Item {
                id: badge
                objectName: "badge" + (index + 1)
                readonly property int pos: index + 1
                readonly property var b: table.badges[index]
                readonly property bool has: b !== undefined && b.name !== undefined
                visible: has
                readonly property var place: [Qt.point(0, isShort ? 200 : 210), Qt.point(230, 0),
                                              Qt.point(0, isShort ? -195 : -210), Qt.point(-230, 0)][index]
                x: place.x; y: place.y
                scale: isShort ? 0.75 : 0.9
                property int facing: pos === 2 ? -1 : pos === 4 ? 1 : (Math.random() < 0.5 ? -1 : 1)
                Rectangle {
                    objectName: "badgeBg"
                    x: -60; y: -55; width: 120; height: 110; radius: 14
                    border.width: 3
                    border.color: badge.has ? teamColour(badge.b.team, 1) : "black"
                    color: badge.has && badge.b.lit ? teamColour(badge.b.team, 0.75) : Qt.rgba(0, 0, 0, 0.2)
                }
                Image {
                    id: av
                    x: -64; y: -64; width: 128; height: 128
                    source: "qrc:/sprites/avatars.png"
                    sourceClipRect: table.frameRect("sprites/avatars", badge.has ? badge.b.avatar : 1)
                    transform: Scale { origin.x: 64; origin.y: 64; xScale: 0.55 * badge.facing * avArea.sq; yScale: 0.55 * avArea.sq }
                    MouseArea {
                        id: avArea
                        anchors.fill: parent
                        property real sq: pressed ? 0.45 / 0.55 : 1
                        onClicked: spin.restart()
                    }
                    NumberAnimation on rotation { id: spin; running: false; from: -360; to: 0; duration: 500 }
                }
                Text {
                    objectName: "dealerMark"
                    text: "D"; font.bold: true; font.pixelSize: 28; color: Qt.rgba(1, 1, 1, 0.8)
                    x: -41 - width / 2; y: 35 - height / 2
                    opacity: badge.has && badge.b.dealer ? 1 : 0
                }
                Rectangle {
                    id: bar
                    objectName: "countdownBar"
                    x: -60; y: 54 - 3; height: 6
                    color: Qt.rgba(0, 0.9, 0.2, 1)
                    readonly property int ms: badge.has ? badge.b.countdown : 0
                    opacity: ms > 0 ? 1 : 0
                    width: 10
                    onMsChanged: if (ms > 0) { grow.duration = ms; grow.restart() } else grow.stop()
                    NumberAnimation { id: grow; target: bar; property: "width"; from: 10; to: 120 }
                }
                Text {
                    objectName: "badgeName"
                    text: badge.has ? badge.b.name : ""
                    font.bold: true; font.pixelSize: isShort ? 36 : 32
                    color: "white"
                    opacity: badge.pos === 1 ? 0 : 1
                    width: 240
                    horizontalAlignment: isShort && badge.pos === 3 ? Text.AlignRight : Text.AlignHCenter
                    x: isShort && badge.pos === 3 ? -195 - 240 : -120
                    y: badge.pos === 3 ? (isShort ? -height / 2 : -0.87 * 88 - height / 2) : 88 - height / 2
                }
            }
        }
    }

    // ---- table log
    Item {
        id: terminal
        objectName: "terminal"
        readonly property real c: isShort ? 24 : 0
        x: hW; y: sH - 480 - 0.375 * yOff - 35 + 0.7 * c
        Rectangle {
            width: sW - 20; height: 130 + 0.75 * yOff - terminal.c
            x: -width / 2; y: -height / 2; radius: 16
            color: Qt.rgba(0, 0, 0, 0.25)
        }
        ListView {
            id: logView
            objectName: "logView"
            width: sW - 20; height: 120 + 0.75 * yOff - terminal.c
            x: -width / 2 + 10; y: -height / 2
            clip: true
            model: table.log
            delegate: Text {
                width: sW - 40
                text: modelData.text; color: modelData.color
                font.bold: true; font.pixelSize: 32; wrapMode: Text.Wrap
            }
            onCountChanged: if (!moving && !dragging) positionViewAtEnd()
        }
        Image {
            objectName: "chatBtn"
            source: "qrc:/gfx/chatBtnD.png"
            width: 63; height: 64
            x: sW - 128 - hW - 31.5; y: -(isShort ? 103 : 137) - 32
            opacity: table.offline ? 0.5 : 1
            MouseArea { anchors.fill: parent; onReleased: table.chatTapped() }
        }
    }

    // ---- hand
    Item {
        id: handGroup
        objectName: "hand"
        visible: !emoteBar.visible
        Repeater {
            model: 12
            CardSprite {
                opacity: 0.3; frame: table.backFrame
                visible: !(table.slots[index].card > 0)
                cx: handSlot(index).x; cy: handSlot(index).y
            }
        }
        Repeater {
            model: 12
            CardSprite {
                id: hc
                readonly property var s: table.slots[index]
                readonly property int card: s.card
                objectName: card > 0 ? "card" + card : "emptySlot" + index
                visible: card > 0
                frame: card > 0 && s.faceUp ? card : table.backFrame
                opacity: table.handActive && s.playable ? 1 : 0.5
                cx: handSlot(index).x; cy: handSlot(index).y
                onCardChanged: if (card > 0) deal.restart()
                ParallelAnimation {
                    id: deal
                    NumberAnimation { target: hc; property: "x"; from: offScreen(table.dealerPos).x - 50; to: handSlot(index).x - 50; duration: 500 * scene.t }
                    NumberAnimation { target: hc; property: "y"; from: offScreen(table.dealerPos).y - 72; to: handSlot(index).y - 72; duration: 500 * scene.t }
                    NumberAnimation { target: hc; property: "rotation"; from: Math.random() * 360 - 180; to: 0; duration: 500 * scene.t }
                }
                MouseArea { anchors.fill: parent; onClicked: table.tapCard(hc.card) }
            }
        }
    }

    // ---- bubbles (emotes and signs)
    component Bubble: Item {
        id: bub
        property string sheet
        property int frame: 1
        property real angle: 0
        visible: frame > 0 && life.running
        Image { source: "qrc:/gfx/emote.png"; width: 75; height: 107; x: -37.5; y: -53.5; rotation: bub.angle }
        Image {
            id: face
            width: 64; height: 64; x: -32; y: -40
            source: "qrc:/sprites/" + bub.sheet + ".png"
            sourceClipRect: table.frameRect("sprites/" + bub.sheet, bub.frame)
            SequentialAnimation on scale {
                running: life.running; loops: Animation.Infinite
                NumberAnimation { to: 1.15; duration: 300 }
                NumberAnimation { to: 1; duration: 200 }
            }
        }
        Timer { id: life; interval: 3000 }
        function show(f) { frame = f; life.restart() }
    }
    Item {
        objectName: "emoteLayer"
        x: hW; y: isShort ? 335 : 410 + yOff
        Repeater {
            id: emoteBubbles
            model: 4
            Bubble {
                objectName: "emoteBubble" + (index + 1)
                sheet: "emote"
                scale: isShort ? 0.9 : 1
                property var p: isShort ? [[90, 200, 90], [225, -90, 0], [90, -195, 90], [-225, -90, 0]][index]
                                        : [[105, 198, 90], [228, -110, 0], [105, -225, 90], [-228, -110, 0]][index]
                x: p[0]; y: p[1]; angle: p[2]
            }
        }
    }
    Item {
        objectName: "signLayer"
        x: hW; y: isShort ? 335 : 385 + yOff
        Repeater {
            id: signBubbles
            model: 4
            Bubble {
                objectName: "signBubble" + (index + 1)
                sheet: "sign"
                scale: isShort ? 0.8 : 1
                property var p: isShort ? [[-90, 200, -90], [225, -90, 0], [90, -195, 90], [-225, -90, 0]][index]
                                        : [[-105, 218, -90], [225, -102, 0], [-105, -215, -90], [-225, -102, 0]][index]
                x: p[0]; y: p[1]; angle: p[2]
            }
        }
    }
    Connections {
        target: table
        function onEmoteShown(pos, id) { emoteBubbles.itemAt(pos - 1).show(id) }
        function onSignShown(pos, id) { signBubbles.itemAt(pos - 1).show(id) }
        function onDecisionAsked() { emoteBar.visible = false }
        function onCardsDealt(toPos, fromPos, count) { if (toPos !== 1) flyers.itemAt(toPos - 1).go(fromPos) }
    }

    // ---- sign picker
    Item {
        id: picker
        objectName: "signPicker"
        visible: table.pickerOpen
        property int page: 0
        onVisibleChanged: page = 0
        x: hW; y: sH - 480 - 0.5 * yOff
        Repeater {
            model: 12
            Rectangle {
                readonly property int n: index + 1
                readonly property int col: Math.floor(index / 2) + 1
                readonly property int row: index % 2 + 1
                readonly property int signId: n === 12 ? 12 : n + 12 * picker.page
                objectName: "sign" + signId
                width: 80; height: 80; radius: 10
                x: 105 * (col - 2.5) - 105 - 40; y: 100 * row + 55 - 40
                color: Qt.rgba(1, 1, 1, 0.7)
                opacity: n === 12 || table.signList[signId] > 0 ? 1 : 0.5
                Image {
                    anchors.fill: parent
                    source: "qrc:/sprites/sign.png"
                    sourceClipRect: table.frameRect("sprites/sign", n === 12 ? 12 + 12 * picker.page : parent.signId)
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        if (parent.n === 12) { table.buttonSound(); picker.page = 1 - picker.page }
                        else table.pickSign(parent.signId)
                    }
                }
            }
        }
    }

    // ---- emote bar
    Item {
        id: emoteBar
        objectName: "emoteBar"
        visible: false
        z: 10
        x: hW; y: sH - 235
        Repeater {
            model: emoteBar.visible ? table.emoteSet() : []
            Rectangle {
                readonly property int col: Math.floor(index / 2) + 1
                readonly property int row: index % 2 + 1
                objectName: "emoteSlot" + (index + 1)
                width: 75; height: 90; radius: 10
                x: 120 * (col - 3) - 37.5; y: 140 * (row - 2) - 45
                scale: ea.pressed ? 1 : 1.3
                color: Qt.rgba(1, 1, 1, 0.7)
                Image { anchors.fill: parent; anchors.margins: 6; fillMode: Image.PreserveAspectFit
                        source: "qrc:/sprites/emote.png"; sourceClipRect: table.frameRect("sprites/emote", modelData) }
                MouseArea { id: ea; anchors.fill: parent
                            onClicked: { table.emoteTapped(modelData); emoteBar.visible = false } }
            }
        }
    }

    // ---- buttons
    component SceneButton: Image {
        id: sb
        property string normal
        property string over
        signal clicked()
        width: 63; height: 64
        source: ma.pressed ? over : normal
        MouseArea { id: ma; anchors.fill: parent; onClicked: sb.clicked() }
    }
    SceneButton {
        objectName: "menuBtn"
        visible: table.offline || table.controlsShown
        x: 58 - 31.5; y: sH - 683 + k - 32
        normal: "qrc:/gfx/menuBtnD.png"; over: "qrc:/gfx/menuBtnO.png"
        onClicked: table.openMenu()
    }
    SceneButton {
        objectName: "emoteBtn"
        visible: !emoteBar.visible && (table.offline || table.controlsShown)
        x: sW - 58 - 31.5; y: sH - 683 + k - 32
        normal: "qrc:/gfx/signBtnD.png"; over: "qrc:/gfx/signBtnO.png"
        onClicked: { table.buttonSound(); emoteBar.visible = true }
    }
    SceneButton {
        objectName: "emoteCancelBtn"
        visible: emoteBar.visible
        x: sW - 58 - 31.5; y: sH - 683 + k - 32
        normal: "qrc:/gfx/cancelBtnD.png"; over: "qrc:/gfx/cancelBtnO.png"
        onClicked: { table.buttonSound(); emoteBar.visible = false }
    }

    // ---- online: the waiting room and the host's Start Game button
    Loader {
        objectName: "lobbyLoader"
        anchors.fill: parent
        z: 20
        active: !table.offline
        source: "qrc:/src/scripts/LobbyPanel.qml"
        onLoaded: { item.lobby = table.lobby; item.table = table }
    }
    Rectangle {
        objectName: "startGameBtn"
        visible: table.startVisible
        z: 30
        width: 260; height: 70; radius: 22
        x: hW - 130; y: hH + 280 - 35
        color: Qt.rgba(0.64, 0.88, 0.13, 1)
        border.color: "white"; border.width: 3
        Rectangle { x: 6; y: 4; width: parent.width - 12; height: parent.height / 2 - 4; radius: 18; color: Qt.rgba(1, 1, 1, 0.25) }
        Text { anchors.centerIn: parent; text: "Start Game"; font.bold: true; font.pixelSize: 30; color: "white" }
        MouseArea { anchors.fill: parent; onClicked: table.startGameTapped() }
    }
}
