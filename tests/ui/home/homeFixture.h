#pragma once
// The fixture of the home scene's UI tests: a private stored-value folder, the app state
// of a device size, the real stage and scene layer, and the home scene's outside world
// (clients, backend, ads, reminders, the screens it opens) recorded instead of done.
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

#include "popupTestSupport.h"
#include "quickHarness.h"
#include "src/scenes/home.h"

// Texts in failure messages as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace homeTest {

using corvane::GameCenterChoice;
using corvane::HomeReport;
using corvane::HomeScene;
using corvane::platform::notifications::Notification;
using corvane::platform::realtime::LobbyCount;
using corvane::platform::realtime::RoomListEntry;
using corvane::platform::realtime::RoomMap;

struct Recorded {
  HomeScene* scene = nullptr;  // the one whose handlers were installed last
  bool connected = false;
  bool inLobby = false;
  QString userId = QStringLiteral("B7");
  QList<std::pair<QString, QVariant>> actorProperties;
  QStringList actorNames;
  int lobbyRequests = 0;
  QList<RoomMap> roomLists;
  QStringList calls;  // the client, ad, reminder and tear-down calls, in order
  QList<std::pair<qint64, Notification>> reminders;
  QList<std::pair<QString, QVariant>> scenes;
  struct Board {
    QString statistic;
    int rows = 0;
    std::function<void(const QJsonObject&)> onReply;
    std::function<void()> onFailure;
  };
  QList<Board> boards;
  QList<std::function<void()>> interstitials;  // showInter callbacks not yet run
  qint64 now = 2000000000;
  QList<int> dice;  // the answers of the next random draws; the low end when empty
  // The screens home opened, with what they report through.
  QList<std::function<void(const GameCenterChoice&)>> gameCenters;
  QList<std::pair<QString, QString>> gameCenterRooms;  // ("add" | "update" | "remove", room)
  QList<std::function<void(std::optional<roomSettings::RoomSettings>)>> createGames;
  QList<std::pair<QString, std::function<void(std::optional<bool>)>>> menus;
  struct Profile {
    QString id;
    bool own = false;
    std::function<void(const HomeReport&)> onAction;
  };
  QList<Profile> profiles;
  struct Clan {
    QString name;
    int shield = 0;
    std::function<void(const HomeReport&)> onClose;
  };
  QList<Clan> clanHomes;
  QList<std::function<void(const HomeReport&)>> clanSearches;
  QList<std::function<void(std::optional<QString>)>> clanCreates;
  QList<std::function<void()>> leaderboards;
  bool current = true;  // isCurrent: home is the scene on show
  // The chat client.
  bool chatConnected = true;
  QString currentChannel = QStringLiteral("Global");
  QStringList subscribedChannels;
  QList<std::pair<QStringList, int>> subscribes;  // channels, history length
  QList<QStringList> unsubscribes;
  QList<std::pair<QString, QVariantMap>> published;  // channel, record
  bool publishGoesOut = true;
  // runLater calls not yet run: the delay, the context, the work.
  struct Later {
    int ms = 0;
    QPointer<QObject> context;
    std::function<void()> fn;
  };
  QList<Later> laters;
};

class HomeFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The app state of a device of this size in this environment, with empty account slots.
  void device(QSize pixels, const QString& environment = QStringLiteral("device"));
  // A signed-in account: stored name and avatar, id, clan, high score.
  void signIn(const QString& name = QStringLiteral("Ana"), const QVariant& avatar = 42,
              const QVariantMap& clan = {}, qint64 highScore = 0);
  // Builds the stage in a window of the device's half size and enters home through the
  // scene layer; the scene's controller.
  HomeScene* enterHome();
  QQuickItem* view() const;
  // Every visible text of the scene.
  QStringList texts() const;
  // The drawn room cards, as "<host line>|<player line>|join" (or "|-" without a join button).
  QStringList drawnCards();
  QQuickItem* named(const QString& name) const;
  void tapNamed(const QString& name);
  // Lets the feed lay out its items.
  void settle();
  // Waits until every picture on show has loaded, then saves the screen as `name`.png.
  void shot(const QString& name);
  // One lobby change, through the handler home installed.
  void rooms(const RoomMap& updated, const RoomMap& added, const RoomMap& removed);
  // Runs the delayed work home asked for (the subscriptions' second), as the clock would.
  void runLaters();
  // The chat service answers the last subscription: the channel joined, or refused.
  void answerSubscription(bool joined = true);
  // Records delivered on the channel, as the chat service stamps them.
  void deliver(const QString& sender, const QVariantMap& record, const QString& name = {});
  // The texts drawn in the feed's bubbles, top to bottom, as "<name>: <text>" ("me " in
  // front of the player's own).
  QStringList drawnTexts();
  // The feed's drawn bubbles, top to bottom.
  QList<QQuickItem*> drawnBubbles();
  // The feed's drawn lines (system lines and others' join notices), top to bottom.
  QStringList drawnLines();

  std::unique_ptr<corvane::testing::QuickHarness> h;
  std::unique_ptr<popupTest::SoundLog> sounds;
  std::shared_ptr<Recorded> rec;
  QTemporaryDir dir;
  QSize device_{640, 960};
  RoomMap lobby_;
};

// A lobby entry: open, visible, `count` of `seats` players, with these properties.
RoomListEntry room(const QString& name, int count = 1, int seats = 4, QVariantMap props = {});
RoomMap mapOf(std::initializer_list<RoomListEntry> entries);

}  // namespace homeTest
