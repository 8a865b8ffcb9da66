import QtQuick
import "../kit"
import ".."

// The clan page: the clan's banner over the panel, its shield, name, description, status,
// member count, required score and tags; Join for a visitor, Clan Inbox and Leave with the
// member list for a member.
Item {
    id: root
    property var ctl
    anchors.fill: parent

    Backdrop { ctl: root.ctl; dim: 0.5 }

    component Touch: MouseArea {
        property point start
        signal ended(real sx, real sy, real ex, real ey, bool inside)
        anchors.fill: parent
        onPressed: function (m) { start = mapToItem(root, m.x, m.y) }
        onReleased: function (m) {
            var p = mapToItem(root, m.x, m.y)
            ended(start.x, start.y, p.x, p.y, containsMouse)
        }
    }

    Panel {
        id: panel
        width: 600
        bodyHeight: 920 - barHeight
        x: root.width / 2 - width / 2
        y: root.height / 2 - height / 2
        title: ""
        showClose: root.ctl.loaded
        onCloseClicked: root.ctl.closePressed()

        ClanBanner { anchors.fill: parent; radius: 12; number: root.ctl.banner }

        Flickable {
            id: body
            objectName: "body"
            anchors.fill: parent
            topMargin: 16; bottomMargin: 24
            contentWidth: width
            contentHeight: column.height
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: column
                width: body.width
                spacing: 12

                ClanShield {
                    objectName: "shield"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 170; height: 170
                    shield: root.ctl.shield
                    shieldFrame: root.ctl.shieldFrame
                    shieldScale: 0.8
                    shieldOpacity: root.ctl.loaded ? 1 : 0.2
                    MouseArea { anchors.fill: parent; enabled: root.ctl.isAdmin; onClicked: root.ctl.shieldPressed() }
                }

                Rectangle {
                    visible: root.ctl.loaded
                    width: parent.width - 40; height: facts.height + 24
                    anchors.horizontalCenter: parent.horizontalCenter
                    radius: 16
                    color: Qt.rgba(0, 0, 0, 0.45)
                    Column {
                        id: facts
                        width: parent.width - 32
                        x: 16; y: 12
                        spacing: 8
                        Text {
                            objectName: "clanName"
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: root.ctl.name
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: "white"; font.bold: true; font.pixelSize: 40
                        }
                        Text {
                            objectName: "description"
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: root.ctl.description
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: Qt.rgba(1, 1, 1, 0.9); font.pixelSize: 24
                        }
                        Text { objectName: "statusLine"; anchors.horizontalCenter: parent.horizontalCenter; text: root.ctl.statusLine; color: "white"; font.pixelSize: 26 }
                        Text { objectName: "membersLine"; anchors.horizontalCenter: parent.horizontalCenter; text: root.ctl.membersLine; color: "white"; font.pixelSize: 26 }
                        Text { objectName: "scoreLine"; anchors.horizontalCenter: parent.horizontalCenter; text: root.ctl.scoreLine; color: "white"; font.pixelSize: 26 }
                        Row {
                            anchors.horizontalCenter: parent.horizontalCenter
                            spacing: 12
                            Repeater {
                                model: root.ctl.tags
                                delegate: TagChip {
                                    required property int index
                                    required property var modelData
                                    objectName: "tag" + index
                                    width: 160; height: 46
                                    chip: modelData
                                }
                            }
                        }
                    }
                }

                Row {
                    visible: root.ctl.loaded
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 24
                    Pill {
                        objectName: "joinBtn"
                        visible: !root.ctl.isMember
                        width: 240; height: 70
                        label: "Join"
                        opacity: root.ctl.joinEnabled ? 1 : 0.3
                        onClicked: root.ctl.joinPressed()
                    }
                    Pill {
                        objectName: "inboxBtn"
                        visible: root.ctl.isMember
                        width: 240; height: 70; labelSize: 28
                        label: "Clan Inbox"
                        fill: Qt.rgba(0.18, 0.53, 0.85, 1)
                        onClicked: root.ctl.inboxPressed()
                        Rectangle {
                            objectName: "badge"
                            visible: root.ctl.badge > 0
                            x: parent.width - 26; y: -14
                            width: 40; height: 40; radius: 20
                            color: "#d93a2b"; border.color: "white"; border.width: 2
                            Text { objectName: "badgeCount"; anchors.centerIn: parent; text: root.ctl.badge; color: "white"; font.bold: true; font.pixelSize: 22 }
                        }
                    }
                    Pill {
                        objectName: "leaveBtn"
                        visible: root.ctl.isMember
                        width: 200; height: 70
                        label: "Leave"
                        fill: Qt.rgba(0.8, 0.2, 0.2, 1)
                        onClicked: root.ctl.leavePressed()
                    }
                }

                Text {
                    objectName: "membersHeading"
                    visible: root.ctl.loaded && root.ctl.isMember
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Clan Members"
                    color: "white"; font.bold: true; font.pixelSize: 32
                    style: Text.Outline; styleColor: Qt.rgba(0, 0, 0, 0.5)
                }

                Repeater {
                    model: root.ctl.memberRows
                    delegate: Rectangle {
                        id: memberRow
                        required property int index
                        required property var modelData
                        objectName: "member" + index
                        width: column.width - 40; height: 96
                        x: 20
                        radius: 14
                        color: index % 2 ? Qt.rgba(0.1, 0.12, 0.16, 0.75) : Qt.rgba(0.2, 0.23, 0.3, 0.75)
                        Image {
                            x: 12; anchors.verticalCenter: parent.verticalCenter
                            width: 76; height: 76
                            source: "image://sprite/avatars/" + memberRow.modelData.sprite
                            sourceSize: Qt.size(152, 152)
                        }
                        Text {
                            objectName: "memberName"
                            x: 104; y: 12; width: parent.width - 250
                            text: memberRow.modelData.name
                            textFormat: Text.PlainText; elide: Text.ElideRight
                            color: "white"; font.bold: true; font.pixelSize: 28
                        }
                        Text {
                            objectName: "leaderLabel"
                            visible: memberRow.modelData.leader
                            x: 104; y: 52
                            text: "Leader"
                            color: "#ffd04a"; font.bold: true; font.pixelSize: 22
                        }
                        Text {
                            objectName: "onlineLabel"
                            x: parent.width - 190; anchors.verticalCenter: parent.verticalCenter
                            text: memberRow.modelData.online ? "Online" : "Offline"
                            color: memberRow.modelData.online ? "#7bdc1a" : Qt.rgba(1, 1, 1, 0.6)
                            font.bold: true; font.pixelSize: 24
                        }
                        Text {
                            objectName: "arrow"
                            visible: !memberRow.modelData.own
                            x: parent.width - 40; anchors.verticalCenter: parent.verticalCenter
                            text: "›"; color: "white"; font.bold: true; font.pixelSize: 44
                        }
                        Touch {
                            enabled: !memberRow.modelData.own
                            onEnded: function (sx, sy, ex, ey, inside) { root.ctl.rowReleased(memberRow.modelData.member, sx, sy, ex, ey, inside) }
                        }
                    }
                }

                Pill {
                    objectName: "loadMore"
                    visible: root.ctl.loadMoreVisible
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 260; height: 66
                    label: "Load More"
                    onClicked: root.ctl.loadMorePressed()
                }
            }
        }

        RoundIcon {
            parent: panel
            objectName: root.ctl.isAdmin ? "settingsBtn" : "searchBtn"
            kind: root.ctl.isAdmin ? "settings" : "search"
            x: 14; y: 12
            width: 60; height: 60
            onClicked: root.ctl.isAdmin ? root.ctl.settingsPressed() : root.ctl.searchPressed()
        }
    }

    // The first load shows its indicator without taking the search button or a tap outside.
    Busy { visible: root.ctl.busy && root.ctl.loaded }
    Rectangle {
        objectName: "loading"
        visible: root.ctl.busy && !root.ctl.loaded
        anchors.centerIn: parent
        width: 80; height: 80; radius: 40
        color: "transparent"; border.color: "white"; border.width: 8
        Rectangle { width: 20; height: 20; radius: 10; color: "#a3e021"; x: 30; y: -6 }
        RotationAnimation on rotation { running: parent.visible; from: 0; to: 360; duration: 900; loops: Animation.Infinite }
    }
}
