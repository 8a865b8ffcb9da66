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
    readonly property real k: isShort ? 82 : 0

    // ---- layout. The table's own places fit on tall screens; where the screen is too short
    // for them (640x960, 4:3 tablets) the table (badges, trick, bubbles) takes the compact
    // places and is scaled into the room between the header and the log, the log sits on
    // the hand, and the buttons stand just above the log, so that nothing covers anything.
    readonly property real handTop: sH - 370 - 72.5
    readonly property real logCut: isShort ? 24 : 0
    readonly property real partLogY: sH - 480 - 0.375 * yOff - 35 + 0.7 * logCut
    readonly property real partLogH: 130 + 0.75 * yOff - logCut
    readonly property real headerBottom: yOff + 72
    readonly property real natCentre: isShort ? 335 : 390 + yOff
    readonly property real partExtTop: isShort ? 236 : 294
    readonly property real partExtBottom: isShort ? 241 : 260
    readonly property bool partFits: natCentre - partExtTop >= headerBottom
                                     && natCentre + partExtBottom <= partLogY - partLogH / 2 - 6
    readonly property bool compact: isShort || !partFits
    readonly property real logH: partFits ? partLogH : Math.min(partLogH, 106)
    readonly property real logBottom: partFits ? partLogY + partLogH / 2 : Math.min(partLogY + partLogH / 2, handTop - 6)
    readonly property real logY: logBottom - logH / 2
    readonly property real logTop: logBottom - logH
    readonly property real extTop: compact ? 236 : 294
    readonly property real extBottom: compact ? 241 : 260
    readonly property real tableScale: partFits ? 1 : Math.min(1, (logTop - 6 - headerBottom) / (extTop + extBottom))
    readonly property real tableY: partFits ? natCentre
                                            : Math.max(headerBottom + extTop * tableScale,
                                                       Math.min(natCentre, logTop - 6 - extBottom * tableScale))
    readonly property point centre: Qt.point(hW, tableY)
    readonly property real buttonsY: partFits ? sH - 683 + k : logTop - 38
    readonly property real chatY: partFits ? partLogY - (isShort ? 103 : 137) : logTop - 38
    readonly property real kickY: 180 + yOff
    readonly property real fanStep: Math.max(20, Math.min(50, (buttonsY - 32 - 6 - 58 - kickY) / 3))
    // The sign picker: its own place, or the room between the trick and the hand.
    readonly property real pickerPartY: (isShort ? 335 : 385 + yOff) + sH - 480 - hH - 0.5 * yOff
    readonly property real trickBottom: tableY + 147 * tableScale
    readonly property bool pickerAtPart: pickerPartY + 115 >= trickBottom + 4 && pickerPartY + 295 <= handTop - 4
    readonly property real pickerScale: pickerAtPart ? 1 : Math.min(1, (handTop - trickBottom - 8) / 180)
    readonly property real pickerY: pickerAtPart ? pickerPartY
                                                 : (trickBottom + handTop) / 2 - 205 * pickerScale
    readonly property bool pickerUp: table.pickerOpen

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
    // A scene point in the table region's own units.
    function inRegion(p) { return Qt.point((p.x - hW) / tableScale, (p.y - tableY) / tableScale) }
    function trickSlot(pos) {   // in the table region
        switch (pos) {
        case 2: return Qt.point(105, 0)
        case 3: return Qt.point(0, -75)
        case 4: return Qt.point(-105, 0)
        default: return Qt.point(0, 75)
        }
    }
    function handSlot(i) {   // 0-based slot
        var c = i % 6 + 1
        return Qt.point(hW - 105 * (c - 3.5), i < 6 ? sH - 220 : sH - 370)
    }
    function teamColour(team, a) { return team === 1 ? Qt.rgba(0, 0.5, 1, a) : Qt.rgba(1, 0, 0, a) }
    function sprite(sheet, frame) { return "image://sprite/" + sheet + "/" + frame }

    // A card of the card sheet, centred on (cx, cy).
    component CardSprite: Image {
        property int frame: 53
        property real cx: 0
        property real cy: 0
        width: 100; height: 145
        x: cx - width / 2; y: cy - height / 2
        source: scene.sprite("cardSheet", frame)
        sourceSize: Qt.size(200, 290)
        smooth: true
    }
    // The scaled room of the table: badges, sign and emote layers and the trick share it.
    component Region: Item { x: hW; y: tableY; scale: tableScale }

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

    // ---- seat badges
    Region {
        id: badges
        objectName: "badges"
        Repeater {
            model: 4
            Item {
                id: badge
                objectName: "badge" + (index + 1)
                readonly property int pos: index + 1
                readonly property var b: table.badges[index]
                readonly property bool has: b !== undefined && b.name !== undefined
                // On short screens the local badge gives way to the open sign picker.
                visible: has && !(pos === 1 && compact && scene.pickerUp)
                readonly property var place: [Qt.point(0, compact ? 200 : 210), Qt.point(230, 0),
                                              Qt.point(0, compact ? -195 : -210), Qt.point(-230, 0)][index]
                x: place.x; y: place.y
                scale: compact ? 0.75 : 0.9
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
                    source: scene.sprite("avatars", badge.has ? badge.b.avatar : 1)
                    sourceSize: Qt.size(128, 128)
                    transform: Scale { origin.x: 64; origin.y: 64; xScale: 0.55 * badge.facing * avArea.sq; yScale: 0.55 * avArea.sq }
                    MouseArea {
                        id: avArea
                        objectName: "badgeAvatar"
                        anchors.fill: parent
                        // Small while pressed; full size again once the touch slides more than
                        // 8 units, though a lift on the avatar still counts as the tap.
                        property point at
                        property bool slid: false
                        property real sq: pressed && !slid ? 0.45 / 0.55 : 1
                        onPressed: function (m) { at = mapToItem(scene, m.x, m.y); slid = false }
                        onPositionChanged: function (m) {
                            var p = mapToItem(scene, m.x, m.y)
                            if (Math.abs(p.x - at.x) > 8 || Math.abs(p.y - at.y) > 8) slid = true
                        }
                        onClicked: if (table.badgeTapped(badge.pos)) spin.restart()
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
                    font.bold: true; font.pixelSize: compact ? 36 : 32
                    color: "white"
                    opacity: badge.pos === 1 ? 0 : 1
                    width: 240
                    horizontalAlignment: compact && badge.pos === 3 ? Text.AlignRight : Text.AlignHCenter
                    x: compact && badge.pos === 3 ? -195 - 240 : -120
                    y: badge.pos === 3 ? (compact ? -height / 2 : -0.87 * 88 - height / 2) : 88 - height / 2
                }
            }
        }
    }

    // ---- table log: the newest line whole at the bottom, the top line never cut
    Item {
        id: terminal
        objectName: "terminal"
        x: hW; y: logY
        opacity: scene.pickerUp ? 0 : 1
        Rectangle {
            objectName: "logStrip"
            width: sW - 20; height: logH
            x: -width / 2; y: -height / 2; radius: 16
            color: Qt.rgba(0, 0, 0, 0.25)
        }
        ListView {
            id: logView
            objectName: "logView"
            readonly property real lineH: 38
            width: sW - 40
            height: Math.max(lineH, Math.floor((logH - 8) / lineH) * lineH)
            x: -width / 2; y: -height / 2
            clip: true
            interactive: true
            boundsBehavior: Flickable.StopAtBounds
            // Every line laid out, so the content's height is exact and the scroll lands on
            // whole lines.
            cacheBuffer: 100000
            model: table.logModel
            delegate: Text {
                width: logView.width
                text: model.text; color: model.lineColor
                font.bold: true; font.pixelSize: 32; wrapMode: Text.Wrap
                lineHeightMode: Text.FixedHeight; lineHeight: logView.lineH
            }
            // A new line scrolls the strip in 500 ms, unless a finger is on it.
            onContentHeightChanged: if (!dragging && !flicking && !pressing.pressed) {
                scrollDown.stop()
                scrollDown.to = originY + Math.max(0, contentHeight - height)
                scrollDown.start()
            }
            NumberAnimation { id: scrollDown; target: logView; property: "contentY"; duration: 500 * scene.t; easing.type: Easing.OutQuad }
            MouseArea { id: pressing; anchors.fill: parent; propagateComposedEvents: true
                        onPressed: function (m) { scrollDown.stop(); m.accepted = false } }
        }
        Image {
            objectName: "chatBtn"
            source: "qrc:/gfx/chatBtnD.png"
            width: 63; height: 64
            x: sW - 128 - hW - 31.5; y: chatY - logY - 32
            readonly property bool dimmed: table.offline || table.buttonsOff
            opacity: dimmed ? 0.5 : 1
            MouseArea { anchors.fill: parent; enabled: !parent.dimmed; onReleased: table.chatTapped() }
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
            sourceSize: Qt.size(128, 128)
            source: scene.sprite(bub.sheet, bub.frame)
            SequentialAnimation on scale {
                running: life.running; loops: Animation.Infinite
                NumberAnimation { to: 1.15; duration: 300 }
                NumberAnimation { to: 1; duration: 200 }
            }
        }
        Timer { id: life; interval: 3000 }
        function show(f) { frame = f; life.restart() }
    }
    Region {
        objectName: "signLayer"
        Item {
            y: compact ? 0 : -5
            Repeater {
                id: signBubbles
                model: 4
                Bubble {
                    objectName: "signBubble" + (index + 1)
                    sheet: "sign"
                    scale: compact ? 0.8 : 1
                    property var p: compact ? [[-90, 200, -90], [225, -90, 0], [90, -195, 90], [-225, -90, 0]][index]
                                            : [[-105, 218, -90], [225, -102, 0], [-105, -215, -90], [-225, -102, 0]][index]
                    x: p[0]; y: p[1]; angle: p[2]
                }
            }
        }
    }

    // ---- the table view: kicked cards, trick, cards in flight, the hand
    Item {
        id: kickStack
        objectName: "kickStack"
        readonly property bool fanned: table.kicksFanned || tapFan.running
        CardSprite { opacity: 0.3; frame: table.backFrame; cx: sW - 57.5; cy: kickY; scale: 0.8 }
        Repeater {
            model: 4
            CardSprite {
                id: kc
                objectName: "kick" + index
                readonly property int card: index < table.kickCount ? table.kicks[index] : 0
                visible: card > 0
                frame: card > 0 ? card : table.backFrame
                scale: 0.8
                z: index
                cx: sW - 57.5
                cy: kickY + (kickStack.fanned ? fanStep * index : 0)
                Behavior on cy { enabled: !kickFly.running; NumberAnimation { duration: 250 } }
                onCardChanged: if (card > 0) kickFly.restart()
                ParallelAnimation {
                    id: kickFly
                    NumberAnimation { target: kc; property: "x"; from: offScreen(table.dealerPos).x - 50; to: sW - 57.5 - 50; duration: 500 * scene.t }
                    NumberAnimation { target: kc; property: "y"; from: offScreen(table.dealerPos).y - 72.5
                                      to: kickY + (table.kicksFanned ? fanStep * kc.index : 0) - 72.5; duration: 500 * scene.t }
                    NumberAnimation { target: kc; property: "rotation"; from: Math.random() * 720 - 360; to: 0; duration: 500 * scene.t }
                    onFinished: { kc.x = Qt.binding(function () { return kc.cx - kc.width / 2 })
                                  kc.y = Qt.binding(function () { return kc.cy - kc.height / 2 }) }
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: kc.index === table.kickCount - 1
                    onClicked: tapFan.restart()
                }
            }
        }
        // A tap on the top kick fans the stack for 2250 ms.
        Timer { id: tapFan; interval: 2250 }
    }

    Region {
        objectName: "trickArea"
        Repeater {
            model: 4
            CardSprite { objectName: "trickSlot" + (index + 1); opacity: 0.3; frame: table.backFrame
                         cx: trickSlot(index + 1).x; cy: trickSlot(index + 1).y }
        }
        Repeater {
            id: trickCards
            model: 4
            CardSprite {
                id: tc
                objectName: "trick" + (index + 1)
                readonly property int pos: index + 1
                readonly property int card: table.trick[index]
                visible: card > 0
                frame: card > 0 ? card : table.backFrame
                readonly property point slot: trickSlot(pos)
                cx: slot.x; cy: slot.y
                function place() {
                    fly.stop(); sweep.stop()
                    x = Qt.binding(function () { return tc.cx - tc.width / 2 })
                    y = Qt.binding(function () { return tc.cy - tc.height / 2 })
                    rotation = 0
                }
                onCardChanged: {
                    if (card <= 0) { place(); return }
                    if (table.trickFlights[index]) {
                        var from = inRegion(offScreen(pos))
                        fx.from = from.x - 50; fy.from = from.y - 72.5
                        fr.from = Math.random() * 180 - 90
                        fly.restart()
                    } else place()
                }
                function sweepTo(winnerPos) {
                    if (card <= 0) return
                    fly.stop()
                    var to = inRegion(offScreen(winnerPos))
                    sx.to = to.x - 50; sy.to = to.y - 72.5
                    sr.to = Math.random() * 180 - 90
                    sweep.restart()
                }
                ParallelAnimation {
                    id: fly
                    NumberAnimation { id: fx; target: tc; property: "x"; to: tc.slot.x - 50; duration: 200 * scene.t }
                    NumberAnimation { id: fy; target: tc; property: "y"; to: tc.slot.y - 72.5; duration: 200 * scene.t }
                    NumberAnimation { id: fr; target: tc; property: "rotation"; to: 0; duration: 200 * scene.t }
                    onFinished: tc.place()
                }
                ParallelAnimation {
                    id: sweep
                    NumberAnimation { id: sx; target: tc; property: "x"; duration: 300 * scene.t }
                    NumberAnimation { id: sy; target: tc; property: "y"; duration: 300 * scene.t }
                    NumberAnimation { id: sr; target: tc; property: "rotation"; duration: 300 * scene.t }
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
                fx2.from = a.x - 50; fx2.to = b.x - 50; fy2.from = a.y - 72.5; fy2.to = b.y - 72.5
                fr2.to = Math.random() * 360 - 180
                flight.restart()
            }
            ParallelAnimation {
                id: flight
                NumberAnimation { id: fx2; target: fl; property: "x"; duration: 500 * scene.t }
                NumberAnimation { id: fy2; target: fl; property: "y"; duration: 500 * scene.t }
                NumberAnimation { id: fr2; target: fl; property: "rotation"; from: 0; duration: 500 * scene.t }
            }
        }
    }

    // ---- hand: one sprite per card id, so that laying the hand out again moves cards
    // to their new slots without replaying the deal
    Item {
        id: handGroup
        objectName: "hand"
        visible: !emoteBar.visible
        Repeater {
            model: 12
            CardSprite {
                objectName: "placeholder" + index
                opacity: 0.3; frame: table.backFrame
                visible: table.handRev, table.cardAt(index) === 0
                cx: handSlot(index).x; cy: handSlot(index).y
            }
        }
        Repeater {
            model: 52
            CardSprite {
                id: hc
                readonly property int card: index + 1
                readonly property int slot: table.handRev, table.cardSlot(card)
                readonly property bool held: slot >= 0
                objectName: held ? "card" + card : "spare" + card
                visible: held
                frame: table.handRev, (table.cardFaceUp(card) ? card : table.backFrame)
                readonly property bool lit: table.handRev, table.handActive && table.cardLit(card)
                opacity: lit ? 1 : 0.5
                z: slot
                cx: held ? handSlot(slot).x : hW
                cy: held ? handSlot(slot).y : sH + 100
                onHeldChanged: {
                    if (!held) { deal.stop(); return }
                    var from = offScreen(table.dealerPos)
                    dx.from = from.x - 50; dy.from = from.y - 72.5
                    dr.from = Math.random() * 360 - 180
                    deal.restart()
                }
                ParallelAnimation {
                    id: deal
                    NumberAnimation { id: dx; target: hc; property: "x"; to: hc.cx - 50; duration: 500 * scene.t }
                    NumberAnimation { id: dy; target: hc; property: "y"; to: hc.cy - 72.5; duration: 500 * scene.t }
                    NumberAnimation { id: dr; target: hc; property: "rotation"; to: 0; duration: 500 * scene.t }
                    onFinished: { hc.x = Qt.binding(function () { return hc.cx - hc.width / 2 })
                                  hc.y = Qt.binding(function () { return hc.cy - hc.height / 2 }) }
                }
                MouseArea { anchors.fill: parent; enabled: hc.held; onClicked: table.tapCard(hc.card) }
            }
        }
    }

    // ---- emote bubbles, above the table
    Region {
        objectName: "emoteLayer"
        Item {
            y: compact ? 0 : 20
            Repeater {
                id: emoteBubbles
                model: 4
                Bubble {
                    objectName: "emoteBubble" + (index + 1)
                    sheet: "emote"
                    scale: compact ? 0.9 : 1
                    property var p: compact ? [[90, 200, 90], [225, -90, 0], [90, -195, 90], [-225, -90, 0]][index]
                                            : [[105, 198, 90], [228, -110, 0], [105, -225, 90], [-228, -110, 0]][index]
                    x: p[0]; y: p[1]; angle: p[2]
                }
            }
        }
    }
    Connections {
        target: table
        function onEmoteShown(pos, id) { emoteBubbles.itemAt(pos - 1).show(id) }
        function onSignShown(pos, id) { signBubbles.itemAt(pos - 1).show(id) }
        function onDecisionAsked() { emoteBar.visible = false }
        function onCardsDealt(toPos, fromPos, count) { if (toPos !== 1) flyers.itemAt(toPos - 1).go(fromPos) }
        function onTrickSwept(pos) { for (var i = 0; i < 4; ++i) trickCards.itemAt(i).sweepTo(pos) }
        function onPickTick(tick) { if (tick === 1) pickLabel.rise(); else pickLabel.pulse() }
    }

    // ---- sign picker
    Item {
        id: picker
        objectName: "signPicker"
        visible: table.pickerOpen
        property int page: 0
        onVisibleChanged: page = 0
        x: hW; y: pickerY
        scale: pickerScale
        transformOrigin: Item.Top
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
                    sourceSize: Qt.size(128, 128)
                    source: scene.sprite("sign", parent.n === 12 ? 12 + 12 * picker.page : parent.signId)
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
    // "pick a sign", offline while the picker is open: rises at the first tick, pulses later.
    Image {
        id: pickLabel
        objectName: "pickSignLabel"
        source: "qrc:/gfx/pickSign.png"
        width: 200; height: 92
        // Its own place, or on short screens smaller and under the kicked cards, clear of the
        // badges and the picker.
        readonly property bool atPart: partFits && pickerAtPart
        readonly property real homeX: atPart ? sW - 120 : sW - 4 - 100 * scale
        readonly property real homeY: atPart ? sH - 680 : kickY + 58 + 4 + 46 * scale
        scale: atPart ? 1 : 0.5
        x: homeX - width / 2
        y: homeY - height / 2 + lift
        property real lift: 0
        visible: table.pickLabel
        opacity: 0
        onVisibleChanged: if (!visible) { riseAnim.stop(); pulseAnim.stop(); opacity = 0; lift = 0 }
        function rise() { riseAnim.restart() }
        function pulse() { if (!riseAnim.running) pulseAnim.restart() }
        ParallelAnimation {
            id: riseAnim
            NumberAnimation { target: pickLabel; property: "lift"; from: 50; to: 0; duration: 150 }
            NumberAnimation { target: pickLabel; property: "opacity"; from: 0; to: 1; duration: 150 }
        }
        SequentialAnimation {
            id: pulseAnim
            PropertyAction { target: pickLabel; property: "opacity"; value: 1 }
            NumberAnimation { target: pickLabel; property: "scale"; to: (pickLabel.atPart ? 1 : 0.5) * 1.1; duration: 150 }
            NumberAnimation { target: pickLabel; property: "scale"; to: pickLabel.atPart ? 1 : 0.5; duration: 100 }
        }
        MouseArea {
            anchors.fill: parent
            property point at
            onPressed: function (m) { at = Qt.point(m.x, m.y) }
            onReleased: function (m) { if (Math.abs(m.x - at.x) <= 8 && Math.abs(m.y - at.y) <= 8) table.pickLabelTapped() }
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
                        sourceSize: Qt.size(128, 128)
                        source: scene.sprite("emote", modelData) }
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
        opacity: table.buttonsOff ? 0.5 : 1
        MouseArea { id: ma; anchors.fill: parent; enabled: !table.buttonsOff; onClicked: sb.clicked() }
    }
    SceneButton {
        objectName: "menuBtn"
        visible: table.offline || table.controlsShown
        // On short screens it moves up out of the open sign picker's way.
        x: 58 - 31.5
        y: (compact && scene.pickerUp ? Math.max(headerBottom + 40, tableY - 120 * tableScale) : buttonsY) - 32
        normal: "qrc:/gfx/menuBtnD.png"; over: "qrc:/gfx/menuBtnO.png"
        onClicked: table.openMenu()
    }
    SceneButton {
        objectName: "emoteBtn"
        visible: !emoteBar.visible && !scene.pickerUp && (table.offline || table.controlsShown)
        x: sW - 58 - 31.5; y: buttonsY - 32
        normal: "qrc:/gfx/signBtnD.png"; over: "qrc:/gfx/signBtnO.png"
        onClicked: { table.buttonSound(); emoteBar.visible = true }
    }
    SceneButton {
        objectName: "emoteCancelBtn"
        visible: emoteBar.visible
        x: sW - 58 - 31.5; y: buttonsY - 32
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
