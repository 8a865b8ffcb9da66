import QtQuick

// One text field on its faint strip (the account popups' fields).
Item {
    id: strip
    property alias text: input.text
    property alias input: input
    property string placeholder
    property string icon: "qrc:/icons/iconEdit.png"
    property bool masked: false
    property int enterKey: Qt.EnterKeyNext
    property int hints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
    property int fontSize: 36
    signal edited(string text)
    signal returned()
    width: 420; height: 80

    Rectangle { anchors.fill: parent; radius: 16; color: Qt.rgba(1, 1, 1, 0.12); border.color: Qt.rgba(1, 1, 1, 0.25) }
    Image { x: 14; anchors.verticalCenter: parent.verticalCenter; width: 36; height: 36; source: strip.icon }
    TextInput {
        id: input
        objectName: strip.objectName + "Input"
        x: 64; width: strip.width - 84; height: 50
        anchors.verticalCenter: parent.verticalCenter
        verticalAlignment: TextInput.AlignVCenter
        color: "white"; font.pixelSize: strip.fontSize
        clip: true
        echoMode: strip.masked ? TextInput.Password : TextInput.Normal
        inputMethodHints: strip.hints
        EnterKey.type: strip.enterKey
        onTextEdited: strip.edited(text)
        onAccepted: strip.returned()
        Text {
            anchors.fill: parent
            verticalAlignment: Text.AlignVCenter
            visible: input.text.length === 0
            text: strip.placeholder
            color: Qt.rgba(1, 1, 1, 0.45); font.pixelSize: strip.fontSize
        }
    }
}
