import QtQuick
import Corvane 1.0
import ".."
import "../kit"

// The player profile: the picture on its gradient circle at the top, and below it a
// scrolling column with the name, rank, last login, about text, joined month, the own
// buttons or the friend area, the clan card and the statistics. The panel's border is
// the player frame's texture.
Item {
    id: root
    property var ctl
    readonly property var v: ctl.view
    anchors.fill: parent

    Backdrop { ctl: root.ctl; dim: 0.5 }

    Item {
        id: panel
        objectName: "panel"
        width: 560; height: 900
        x: root.width / 2 - width / 2
        y: root.height / 2 - height / 2
        transformOrigin: Item.Center
        scale: 0.1
        opacity: 0
        transform: ClearOfBanner { target: panel }

        ParallelAnimation {
            objectName: "entrance"
            running: true
            NumberAnimation { target: panel; property: "scale"; from: 0.1; to: 1; duration: 500; easing.type: Easing.OutBack }
            NumberAnimation { target: panel; property: "opacity"; from: 0; to: 1; duration: 500; easing.type: Easing.OutBack }
        }

        Rectangle { x: 6; y: 10; width: parent.width; height: parent.height; radius: 10; color: Qt.rgba(0, 0, 0, 0.4) }
        Image {
            objectName: "playerFrame"
            anchors.fill: parent
            source: "qrc:/gfx/playerFrame-" + (root.ctl.loaded ? root.v.playerFrame : 1) + ".png"
            fillMode: Image.Tile
            sourceSize: Qt.size(256, 256)
            horizontalAlignment: Image.AlignLeft
            verticalAlignment: Image.AlignTop
        }
        Rectangle {
            id: body
            x: 18; y: 18; width: parent.width - 36; height: parent.height - 36
            radius: 14
            color: "#27425e"
            clip: true
            Image {
                anchors.fill: parent
                source: "qrc:/gfx/panelFill.png"
                fillMode: Image.Tile
                sourceSize: Qt.size(256, 256)
                horizontalAlignment: Image.AlignLeft
                verticalAlignment: Image.AlignTop
            }
        }

        ImageButton {
            objectName: "settingsBtn"
            visible: root.ctl.loaded && (root.ctl.own || root.ctl.offersActions)
            x: 32; y: 32; width: 64; height: 65
            crossFallback: false
            normalSource: "qrc:/gfx/menuBtnD.png"
            pressedSource: "qrc:/gfx/menuBtnO.png"
            onClicked: root.ctl.settingsPressed()
        }
        ImageButton {
            objectName: "closeBtn"
            x: panel.width - width - 32; y: 32; width: 60; height: 62
            normalSource: "qrc:/gfx/cancelBtnD.png"
            pressedSource: "qrc:/gfx/cancelBtnO.png"
            onClicked: root.ctl.closePressed()
        }

        AvatarCircle {
            id: picture
            objectName: "avatarCircle"
            width: 190
            anchors.horizontalCenter: parent.horizontalCenter
            y: 30
            avatar: root.ctl.loaded ? root.v.avatar : 1
            frameIndex: root.ctl.loaded ? root.v.avatarFrame : 1
            mirrored: root.ctl.mirrored
            pictureOpacity: root.ctl.loaded ? 1 : 0.2
            Image {
                visible: root.ctl.own && root.ctl.loaded
                x: parent.width - 48; y: parent.height - 52; width: 44; height: 44
                source: "qrc:/icons/iconEdit.png"
            }
            MouseArea {
                anchors.fill: parent
                enabled: root.ctl.own
                property point start
                onPressed: function (m) { start = mapToItem(root, m.x, m.y) }
                onReleased: function (m) {
                    var p = mapToItem(root, m.x, m.y)
                    root.ctl.pictureReleased(start.x, start.y, p.x, p.y, containsMouse)
                }
            }
        }

        Flickable {
            id: content
            objectName: "content"
            visible: root.ctl.loaded
            x: 30; y: 236; width: panel.width - 60; height: panel.height - y - 34
            contentWidth: width
            contentHeight: column.height + 20
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: column
                width: content.width
                spacing: 14

                Text {
                    objectName: "displayName"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: root.v.displayName || ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: "white"; font.bold: true; font.pixelSize: 42
                    style: Text.Raised; styleColor: Qt.rgba(0, 0, 0, 0.4)
                }
                FrameFill {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 340; height: 52; radius: 26
                    frameIndex: root.v.avatarFrame || 1
                    border.color: "white"; border.width: 2
                    Text {
                        objectName: "rank"
                        anchors.centerIn: parent
                        text: root.v.rank || ""
                        color: "white"; font.bold: true; font.pixelSize: 28
                        style: Text.Outline; styleColor: Qt.rgba(0, 0, 0, 0.6)
                    }
                }
                Text {
                    objectName: "lastLogin"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: root.v.lastLogin || ""
                    color: "white"; font.pixelSize: 26
                }
                Rectangle { width: parent.width; height: 2; color: Qt.rgba(1, 1, 1, 0.35) }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "About me"
                    color: "white"; font.bold: true; font.pixelSize: 30
                }
                Text {
                    objectName: "about"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: root.v.about || ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 6
                    elide: Text.ElideRight
                    color: "white"; font.pixelSize: 26
                }
                Text {
                    objectName: "joined"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: root.v.joined || ""
                    color: Qt.rgba(0.85, 0.92, 1, 1); font.pixelSize: 24
                }
                Rectangle { width: parent.width; height: 2; color: Qt.rgba(1, 1, 1, 0.35) }

                // The own buttons.
                Row {
                    visible: root.ctl.own
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 30
                    Pill {
                        objectName: "inbox"
                        width: 200; label: "Inbox"
                        fill: Qt.rgba(0.2, 0.55, 0.95, 1)
                        frameOfReference: root
                        property point start
                        onPressedAt: function (x, y) { start = Qt.point(x, y) }
                        onReleasedAt: function (x, y, inside) { root.ctl.buttonReleased("inbox", start.x, start.y, x, y, inside) }
                    }
                    Pill {
                        objectName: "friends"
                        width: 200; label: "Friends"
                        frameOfReference: root
                        property point start
                        onPressedAt: function (x, y) { start = Qt.point(x, y) }
                        onReleasedAt: function (x, y, inside) { root.ctl.buttonReleased("friends", start.x, start.y, x, y, inside) }
                    }
                }
                Pill {
                    objectName: "leaderboards"
                    visible: root.ctl.own
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 260; label: "Highscores"
                    fill: Qt.rgba(0.95, 0.6, 0.1, 1)
                    frameOfReference: root
                    property point start
                    onPressedAt: function (x, y) { start = Qt.point(x, y) }
                    onReleasedAt: function (x, y, inside) { root.ctl.buttonReleased("leaderboards", start.x, start.y, x, y, inside) }
                }
                // Another player's friend area: the Add Friend button or the badge.
                Item {
                    visible: root.ctl.friendArea !== ""
                    width: parent.width; height: 72
                    Pill {
                        objectName: "addFriend"
                        visible: root.ctl.friendArea === "add"
                        anchors.centerIn: parent
                        width: 280; label: "Add Friend"
                        frameOfReference: root
                        property point start
                        onPressedAt: function (x, y) { start = Qt.point(x, y) }
                        onReleasedAt: function (x, y, inside) { root.ctl.buttonReleased("addFriend", start.x, start.y, x, y, inside) }
                    }
                    FrameFill {
                        objectName: "friendBadge"
                        visible: root.ctl.friendArea === "friends" || root.ctl.friendArea === "blocked"
                        anchors.centerIn: parent
                        width: 340; height: 60; radius: 30
                        frameIndex: root.v.avatarFrame || 1
                        border.color: "white"; border.width: 2
                        Text {
                            objectName: "friendBadgeText"
                            anchors.centerIn: parent
                            text: root.ctl.friendArea === "blocked" ? "Player is Blocked" : "You are friends"
                            color: "white"; font.bold: true; font.pixelSize: 28
                            style: Text.Outline; styleColor: Qt.rgba(0, 0, 0, 0.6)
                        }
                    }
                }
                Rectangle {
                    visible: root.ctl.own || root.ctl.friendArea !== ""
                    width: parent.width; height: 2; color: Qt.rgba(1, 1, 1, 0.35)
                }

                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Clan Details"
                    color: "white"; font.bold: true; font.pixelSize: 30
                }
                Item {
                    objectName: "clanCard"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 320; height: 222
                    opacity: root.v.hasClan ? 1 : 0.2
                    Image {
                        width: 320; height: 160
                        source: "qrc:/gfx/clanFrame-" + (root.v.clanBanner || 1) + ".png"
                        fillMode: Image.PreserveAspectCrop
                    }
                    Image {
                        x: (320 - width) / 2; y: 15
                        width: 130; height: 130
                        source: "image://sprite/shield/" + (root.v.clanShield || 1)
                        fillMode: Image.PreserveAspectFit
                    }
                    Text {
                        objectName: "clanName"
                        y: 170; width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: root.v.clanName || ""
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: "white"; font.bold: true; font.pixelSize: 30
                    }
                }
                Rectangle { width: parent.width; height: 2; color: Qt.rgba(1, 1, 1, 0.35) }

                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Game Stats"
                    color: "white"; font.bold: true; font.pixelSize: 30
                }
                Column {
                    width: parent.width
                    Repeater {
                        model: root.v.stats || []
                        delegate: Rectangle {
                            id: row
                            required property int index
                            required property var modelData
                            objectName: "stat" + index
                            width: parent ? parent.width : 0; height: 50
                            color: index % 2 ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.18)
                            Text {
                                objectName: "statName"
                                x: 16; width: parent.width * 0.62; anchors.verticalCenter: parent.verticalCenter
                                text: row.modelData.name
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: "white"; font.pixelSize: 26
                            }
                            Text {
                                objectName: "statValue"
                                x: parent.width * 0.64; width: parent.width * 0.36 - 16
                                anchors.verticalCenter: parent.verticalCenter
                                horizontalAlignment: Text.AlignRight
                                text: row.modelData.value
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: "white"; font.bold: true; font.pixelSize: 26
                            }
                        }
                    }
                }
            }
        }
    }
    Busy { visible: root.ctl.busy }
}
