import QtQuick
import Corvane 1.0

// Reads and writes the app state the way screens do.
Item {
    property real width_: AppState.sW
    property int yOffset: AppState.yOffset
    property bool isShort: AppState.isShort
    property string version: AppState._appVersion
    property string multiplayer: AppState.multiplayerVersion
    property var highScore: AppState._HighScore
    property string sunset: AppState._Gradients[3].name
    property string allAges: AppState._ClanTagsList[6].icon
    property string daily: AppState._Leader[2]
    property string email: AppState.text("Email")
    property string lang: AppState._Lang
    property string region: AppState._RelayRegion
    property string username: AppState._Username
    function login(name, score) {
        AppState._Username = name
        AppState._HighScore = score
    }
}
