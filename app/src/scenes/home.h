#pragma once
// The home scene's controller: the hub a signed-in player reaches at the end of the
// connect gate. It keeps the visit's avatar and name, the players-online count (asked for
// every 2500 ms), the feed with its room cards, the reminders, the interstitial gate in
// front of the Game Center, and every way out: to the table in one of three shapes, or
// back to the launcher exactly once. Built fresh on every entry; every way out removes it.
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QTimer>
#include <QVariant>
#include <functional>
#include <optional>

#include "platform/notifications/localNotifications.h"
#include "platform/realtime/chatPeer.h"
#include "platform/realtime/roomPeer.h"
#include "src/scripts/homeChat.h"
#include "src/scripts/roomSettings.h"

namespace backend {
class BackendClient;
}

namespace corvane {

class ChatServiceClient;
class HomeScene;
class RoomClient;
using platform::realtime::LobbyCount;
using platform::realtime::RoomListEntry;
using platform::realtime::RoomMap;

// A popup's report: its action word and the argument that goes with it ("search" and a
// player id, "joined" and a clan name, ...); an empty action when it was closed.
struct HomeReport {
  QString action;
  QVariant argument;
};

// The Game Center's report: "create", "quickPlay", "search" with the room (and the
// password typed for it), or an empty action when it was closed.
struct GameCenterChoice {
  QString action;
  QString roomName;
  QString password;
};

// The reminder every visit schedules anew.
inline constexpr const char* kReminderText = "Ready to play some Corvane!";
inline constexpr qint64 kReminderDelays[] = {86400, 172800, 345600, 604800};

// What the home scene does to the world outside it. The defaults drive the shared
// clients, the backend, the ads, the reminders and the screens it opens; tests put
// their own in. Screens of later work are reached through recorded stand-ins.
struct HomeLinks {
  // --- the shared room and chat clients ---
  // Fills onError of both clients, onLobbyCounts and onRoomsChanged of the room client,
  // and onChannelMessages, onSubscribed and onPublishRefused of the chat client.
  std::function<void(HomeScene*)> installHandlers;
  // Leaving: the room list and the chat messages reach home no more.
  std::function<void()> muteRoomList;
  std::function<void()> muteChatMessages;
  std::function<bool()> isConnectedToMatchmaking;
  std::function<bool()> isInLobby;
  std::function<QString()> userId;
  std::function<void(const QString& key, const QVariant& value)> setActorProperty;
  std::function<void(const QString& name)> setActorName;
  std::function<void()> requestLobbyCounts;
  std::function<void(const RoomMap& all)> storeRoomList;
  std::function<void()> disconnectRoom;
  std::function<void()> disconnectChat;
  std::function<void()> resetRoom;
  std::function<void()> resetChat;
  // The chat's channels: `currentChannel` lasts across visits.
  std::function<bool()> isChatConnected;
  std::function<QString()> defaultChannel;
  std::function<QString()> currentChannel;
  std::function<void(const QString& channel)> setCurrentChannel;
  std::function<QStringList()> subscribedChannels;
  std::function<void(const QStringList& channels, int historyLength)> subscribe;
  std::function<void(const QStringList& channels)> unsubscribe;
  // False when nothing went out (not connected, or a record too large for a frame).
  std::function<bool(const QString& channel, const QVariantMap& record)> publish;
  // --- the backend: a leaderboard's first rows (the reply's data, or a failure) ---
  std::function<void(const QString& statistic, int rows, std::function<void(const QJsonObject&)> onReply,
                     std::function<void()> onFailure, QObject* context)>
      fetchLeaderboard;
  // --- ads, the activity indicator, reminders ---
  std::function<void()> showBanner;
  std::function<void()> loadInter;
  std::function<void()> hideBanner;
  std::function<void(std::function<void()> onDone)> showInter;
  std::function<void()> hideActivity;
  std::function<void()> cancelReminders;
  std::function<void(qint64 seconds, const platform::notifications::Notification&)> scheduleReminder;
  // --- scenes, the clock, the dice ---
  std::function<bool(const QString& scene, const QVariant& params)> enterScene;
  std::function<bool(const HomeScene*)> isCurrent;
  std::function<qint64()> now;              // the clock's whole seconds
  std::function<int(int low, int high)> random;  // a whole number from low to high
  // Runs `fn` once after `ms`, unless `context` is gone by then.
  std::function<void(int ms, QObject* context, std::function<void()> fn)> runLater;
  // --- screens home opens ---
  std::function<void(QQuickItem* view, const QString& name, std::function<void(std::optional<bool>)> onClose)>
      openSettings;
  // The Game Center opens on the top layer, not in the scene's view.
  std::function<void(std::function<void(const GameCenterChoice&)> onDone)> openGameCenter;
  std::function<void(const QString& name, const RoomListEntry& entry)> gameCenterAddRoom;
  std::function<void(const QString& name, const RoomListEntry& entry)> gameCenterUpdateRoom;
  std::function<void(const QString& name, const RoomListEntry& entry)> gameCenterRemoveRoom;
  std::function<void()> removeGameCenter;
  std::function<void(QQuickItem* view, std::function<void(std::optional<roomSettings::RoomSettings>)> onDone)>
      openCreateGame;
  std::function<void(QQuickItem* view, const QString& playerId, bool own, std::function<void(const HomeReport&)>)>
      openPlayerProfile;
  std::function<void(QQuickItem* view, const QString& clan, int shield, std::function<void(const HomeReport&)>)>
      openClanHome;
  std::function<void(QQuickItem* view, std::function<void(const HomeReport&)>)> openClanSearch;
  std::function<void(QQuickItem* view, std::function<void(std::optional<QString> clan)>)> openClanCreate;
  std::function<void(QQuickItem* view, std::function<void()> onClose)> openLeaderboards;
  // The "Change Chat" picker with the channels offered; the channel picked, or nothing.
  std::function<void(QQuickItem* view, const QStringList& channels, std::function<void(std::optional<QString> channel)>)>
      openChangeChat;
  // Message boxes: a title, a message and the one button "Okay"; onClosed when it closes.
  std::function<void(QQuickItem* view, const QString& title, const QString& message, std::function<void()> onClosed)>
      showMessage;
  // The app's shared clients, the ads, the reminders, the scene layer and the screens.
  static HomeLinks defaults();
  // The same with these clients in place of the shared ones (a second device in a test).
  static HomeLinks withClients(RoomClient& room, ChatServiceClient& chat, backend::BackendClient& backend);
};

class HomeScene : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  Q_PROPERTY(QString name READ name CONSTANT)
  Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY viewChanged)
  Q_PROPERTY(int avatar READ avatar NOTIFY stripChanged)
  Q_PROPERTY(QString displayName READ displayName NOTIFY stripChanged)
  Q_PROPERTY(int shield READ shield NOTIFY stripChanged)
  Q_PROPERTY(bool hasShield READ hasShield NOTIFY stripChanged)
  Q_PROPERTY(QString playersOnline READ playersOnline NOTIFY playersOnlineChanged)
  Q_PROPERTY(QString chatLabel READ chatLabel NOTIFY chatLabelChanged)
  Q_PROPERTY(bool chatFieldVisible READ chatFieldVisible NOTIFY chatFieldChanged)
  Q_PROPERTY(bool changeChatVisible READ changeChatVisible NOTIFY chatFieldChanged)
  Q_PROPERTY(bool sendVisible READ sendVisible NOTIFY chatFieldChanged)
  Q_PROPERTY(QString chatText READ chatText WRITE setChatText NOTIFY chatTextChanged)
  Q_PROPERTY(bool pulsing READ pulsing NOTIFY pulsingChanged)
  Q_PROPERTY(homeChat::Feed* feed READ feed CONSTANT)

 public:
  static constexpr const char* kName = "src/scenes/home";
  static constexpr int kLobbyCountMs = 2500;
  static constexpr qint64 kInterGapSeconds = 300;
  static constexpr int kSubscribeDelayMs = 1000;
  static constexpr int kHistoryLength = 3;
  static constexpr int kChatMaxBytes = 256;
  // Seconds that must have passed since the last text (`_LastMsg`), the table's included.
  static constexpr qint64 kChatGapSeconds = 2;
  static constexpr qint64 kProsOnlyScore = 100000;

  explicit HomeScene(QObject* parent = nullptr);
  ~HomeScene() override;

  static QString name() { return QString::fromLatin1(kName); }
  QQuickItem* view() const { return view_; }
  void setView(QQuickItem* v);

  int avatar() const { return stripAvatar_; }
  int visitAvatar() const { return avatar_; }
  QString displayName() const { return displayName_; }
  int shield() const;
  bool hasShield() const;
  QString playersOnline() const { return playersOnline_; }
  QString chatLabel() const { return chatLabel_; }
  bool chatFieldVisible() const { return chatFieldVisible_; }
  // Change Chat shows once a subscription was answered, while the field is empty; the send
  // button takes its place while the field holds text.
  bool changeChatVisible() const { return subscribedOnce_ && chatText_.isEmpty(); }
  bool sendVisible() const { return !chatText_.isEmpty(); }
  QString chatText() const { return chatText_; }
  // What the player typed, cut to 256 bytes without splitting a character.
  void setChatText(const QString& text);
  bool pulsing() const { return pulsing_; }
  homeChat::Feed* feed() { return &feed_; }
  bool hasLeft() const { return left_; }
  bool gameCenterOpen() const { return gameCenterOpen_; }
  bool lobbyTimerActive() const { return lobbyTimer_.isActive(); }

  // Builds the scene (once), in its creation order.
  Q_INVOKABLE void start();
  void classBegin() override {}
  void componentComplete() override { start(); }

  // Touches.
  Q_INVOKABLE void menuPressed();
  Q_INVOKABLE void playPressed();
  Q_INVOKABLE void profilePressed();
  Q_INVOKABLE void stripReleased();
  Q_INVOKABLE void clanPressed();
  Q_INVOKABLE void chatPressed();
  Q_INVOKABLE void changeChatPressed();
  Q_INVOKABLE void sendPressed();
  Q_INVOKABLE void returnPressed();

  // The channels "Change Chat" offers to a player of this clan and High Score.
  static QStringList chatChannels(const QVariantMap& clan, qint64 highScore);

  // The handlers that installHandlers puts into the clients' slots.
  void lobbyCounts(int code, const QString& message, const QList<LobbyCount>& lobbies);
  void relayRoomListUpdate(const RoomMap& all, const RoomMap& updated, const RoomMap& added, const RoomMap& removed);
  void roomError(int code, const QString& message);
  void chatError(int code, const QString& message);
  void channelMessages(const QString& channel, const QList<platform::realtime::ChannelMessage>& messages);
  void subscribed(const QMap<QString, bool>& results);
  void publishRefused(const QString& channel, int code, const QString& message);

  // Home's own operations.
  void openGameCenter();
  void openPlayerProfile(const QString& playerId, bool own);
  void openClanHome(const QString& clan);
  void openClanSearch();
  void openClanCreate();
  void joinRoomFromChat(const QString& roomName);
  void requestTopPlayers(bool daily);
  void logoutToLauncher();
  // The chat's own operations.
  void unsubscribeAllChannels();
  void resubscribeChat(const std::optional<QString>& channel);
  // Tests the chat field's text and publishes it; what happened.
  enum class Sent { Nothing, NewAccount, TooSoon, BadWord, Failed, Published };
  Sent sendChatMessage();

  // The parameters of the three ways to the table.
  static QVariantMap createParams(const roomSettings::RoomSettings& settings);
  static QVariantMap quickPlayParams();
  static QVariantMap joinParams(const QString& roomName, const QString& password = {});

  // Tests replace the outside world; an empty set restores the defaults.
  static void setLinks(const HomeLinks& links);
  static HomeLinks& links();

 signals:
  void viewChanged();
  void stripChanged();
  void playersOnlineChanged();
  void chatLabelChanged();
  void chatFieldChanged();
  void chatTextChanged();
  void pulsingChanged();
  // The chat button: the view puts the keyboard focus into the chat field.
  void chatFocusRequested();

 private:
  void scheduleReminders();
  void openGameCenterNow();
  void gameCenterReport(const GameCenterChoice& choice);
  void createGameDone(const std::optional<roomSettings::RoomSettings>& settings);
  void leaveForTable(const QVariantMap& params, bool disconnectRoom);
  void profileAction(const QString& playerId, bool own, const HomeReport& report);
  void clanHomeReport(const QString& openedWith, const HomeReport& report);
  void refreshCard(const QString& name, const RoomListEntry& entry);
  void firstSubscription();
  void subscribeTo(const QString& channel);
  void fallBackToDefault(const QString& lost);
  void systemLine(const QString& text);
  void publishLike(const QString& messageId, bool like);
  void alert(const QString& message, std::function<void()> closed = {});
  void setChatLabel(const QString& text);
  void showChatField(bool show);
  void dismissKeyboard();
  bool isCurrent() const;
  void setPulsing(bool p);
  QString storedName() const;

  QPointer<QQuickItem> view_;
  homeChat::Feed feed_;
  QTimer lobbyTimer_;
  bool started_ = false;
  bool left_ = false;
  bool gameCenterOpen_ = false;    // `gameModes`: open, until it reports
  bool gameCenterOpened_ = false;  // `popup`: one was opened this visit
  int avatar_ = 1;
  int stripAvatar_ = 1;
  QString displayName_;
  QString playersOnline_;
  QString chatLabel_;
  bool chatFieldVisible_ = true;
  bool subscribedOnce_ = false;
  std::optional<QString> pendingChannel_;  // a subscription asked for and not answered yet
  QString chatText_;
  bool pulsing_ = false;
};

}  // namespace corvane
