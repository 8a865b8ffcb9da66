#pragma once
// The app state: app-wide named values that every screen reads and the login paths fill.
// QML sees them under their app-wide names (AppState._HighScore, AppState.sW, ...); C++
// reaches the same values through the accessors beside each property.
#include <QColor>
#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <array>
#include <optional>

#include "config.h"

namespace corvane {

struct Rgba {
  double r, g, b, a;
};

// One of the six gradient fills used as avatar frame and clan shield frame.
struct FrameGradient {
  const char* name;
  Rgba color1;  // top
  Rgba color2;  // bottom
  static constexpr const char* type = "gradient";
  static constexpr const char* direction = "down";
};

struct ClanTag {
  QString txt;
  QString icon;  // "icon" followed by txt without blanks
  QColor color;
};

// The screen metrics that follow from a content area.
struct ScreenMetrics {
  double sW = 0, sH = 0, hW = 0, hH = 0, aspectRatio = 0;
  int yOffset = 0;
  bool isShort = false;
};
ScreenMetrics screenMetrics(double contentWidth, double contentHeight);
// As above, with the aspect ratio the screen itself has.
ScreenMetrics screenMetrics(const config::ContentArea& area);

const std::array<FrameGradient, 6>& frameGradients();
// 1 to 6; none outside that range.
std::optional<FrameGradient> frameGradient(int index);
const QList<ClanTag>& clanTags();
const QStringList& leaderboardNames();

class AppState : public QObject {
  Q_OBJECT
  // Screen metrics (content units), fixed at start-up.
  Q_PROPERTY(double sW READ sW NOTIFY screenChanged)
  Q_PROPERTY(double sH READ sH NOTIFY screenChanged)
  Q_PROPERTY(double hW READ hW NOTIFY screenChanged)
  Q_PROPERTY(double hH READ hH NOTIFY screenChanged)
  Q_PROPERTY(double aspectRatio READ aspectRatio NOTIFY screenChanged)
  Q_PROPERTY(int yOffset READ yOffset NOTIFY screenChanged)
  Q_PROPERTY(bool isShort READ isShort NOTIFY screenChanged)
  // Versions.
  Q_PROPERTY(QString _appVersion READ appVersion CONSTANT)
  Q_PROPERTY(QString appVersion READ appVersion CONSTANT)
  Q_PROPERTY(QString multiplayerVersion READ multiplayerVersion CONSTANT)
  // Account slots.
  Q_PROPERTY(QString _BackendID READ backendId WRITE setBackendId NOTIFY accountChanged)
  Q_PROPERTY(QString _TitlePlayerID READ titlePlayerId WRITE setTitlePlayerId NOTIFY accountChanged)
  Q_PROPERTY(QString _SessionTicket READ sessionTicket WRITE setSessionTicket NOTIFY accountChanged)
  Q_PROPERTY(QString _Username READ username WRITE setUsername NOTIFY accountChanged)
  Q_PROPERTY(qint64 _HighScore READ highScore WRITE setHighScore NOTIFY accountChanged)
  Q_PROPERTY(QVariant _ShadowBan READ shadowBan WRITE setShadowBan NOTIFY accountChanged)
  Q_PROPERTY(QVariantMap _Clan READ clan WRITE setClan NOTIFY clanChanged)
  Q_PROPERTY(QVariantList _FriendList READ friendList WRITE setFriendList NOTIFY friendListChanged)
  Q_PROPERTY(QStringList _BlockList READ blockList WRITE setBlockList NOTIFY blockListChanged)
  // Time stamps (seconds of the device clock).
  Q_PROPERTY(qint64 _LastInter READ lastInter WRITE setLastInter NOTIFY lastInterChanged)
  Q_PROPERTY(qint64 _LastMsg READ lastMsg WRITE setLastMsg NOTIFY lastMsgChanged)
  // Language.
  Q_PROPERTY(QString _Lang READ lang WRITE setLang NOTIFY langChanged)
  // Palettes and lists.
  Q_PROPERTY(QVariantList _Gradients READ gradientsForQml CONSTANT)
  Q_PROPERTY(QVariantList _ClanTagsList READ clanTagsForQml CONSTANT)
  Q_PROPERTY(QStringList _Leader READ leader CONSTANT)
  Q_PROPERTY(QColor _ChatSystemColor READ chatSystemColor CONSTANT)
  // Device information.
  Q_PROPERTY(QString _Platform READ platform NOTIFY deviceChanged)
  Q_PROPERTY(QString _Environment READ environment NOTIFY deviceChanged)
  // Service settings that screens read (the access keys stay on the C++ side).
  Q_PROPERTY(QString _BackendAppID READ backendAppId CONSTANT)
  Q_PROPERTY(QString _RelayRegion READ relayRegion CONSTANT)
  Q_PROPERTY(QString _CodeOfConductURL READ codeOfConductUrl CONSTANT)

 public:
  static AppState& instance();

  // Fills the whole state for a run, in start-up order: versions, screen metrics, then
  // palettes, time stamps, empty account slots and the device information.
  void startUp(const config::ContentArea& area, const QString& platform,
               const QString& environment, qint64 nowSeconds);

  double sW() const { return screen_.sW; }
  double sH() const { return screen_.sH; }
  double hW() const { return screen_.hW; }
  double hH() const { return screen_.hH; }
  double aspectRatio() const { return screen_.aspectRatio; }
  int yOffset() const { return screen_.yOffset; }
  bool isShort() const { return screen_.isShort; }
  const ScreenMetrics& screen() const { return screen_; }

  static QString appVersion();
  static QString multiplayerVersion();

  QString backendId() const { return backendId_; }
  void setBackendId(const QString& v);
  QString titlePlayerId() const { return titlePlayerId_; }
  void setTitlePlayerId(const QString& v);
  QString sessionTicket() const { return sessionTicket_; }
  void setSessionTicket(const QString& v);
  QString username() const { return username_; }
  void setUsername(const QString& v);
  qint64 highScore() const { return highScore_; }
  void setHighScore(qint64 v);
  QVariant shadowBan() const { return shadowBan_; }
  void setShadowBan(const QVariant& v);
  // The home chat's test: the slot's text form is "true".
  bool isShadowBanned() const;
  QVariantMap clan() const { return clan_; }
  void setClan(const QVariantMap& v);
  QVariantList friendList() const { return friendList_; }
  void setFriendList(const QVariantList& v);
  QStringList blockList() const { return blockList_; }
  void setBlockList(const QStringList& v);
  // Logout and account deletion: empties _Username, _SessionTicket, _BackendID and _Clan.
  Q_INVOKABLE void clearAccount();

  qint64 lastInter() const { return lastInter_; }
  void setLastInter(qint64 v);
  qint64 lastMsg() const { return lastMsg_; }
  void setLastMsg(qint64 v);

  QString lang() const { return lang_; }
  void setLang(const QString& v);
  // table[_Lang][key] of "src/data/localization.json"; empty (with a console message)
  // when the language or the key is missing.
  Q_INVOKABLE QString text(const QString& key) const;

  QVariantList gradientsForQml() const;
  QVariantList clanTagsForQml() const;
  QStringList leader() const { return leaderboardNames(); }
  static QColor chatSystemColor();

  QString platform() const { return platform_; }
  QString environment() const { return environment_; }
  bool inSimulator() const { return environment_ == QLatin1String("simulator"); }

  static QString backendAppId();
  static QString relayRegion();
  static QString codeOfConductUrl();
  static QString cloudFunctionKeyDeleteAccount();
  static QString cloudFunctionKeyGetGroups();
  static QString cloudFunctionKeyCreateGroup();
  static QString cloudFunctionKeyEditGroup();
  static QString cloudFunctionKeyJoinGroup();
  static QString cloudFunctionKeyLeaveGroup();
  static QString cloudFunctionKeyRemovePlayer();
  static QString cloudFunctionKeyPromotePlayer();

  // The text table as read from the resources (loaded once, on first use).
  static const QJsonObject& textTable();

 signals:
  void screenChanged();
  void accountChanged();
  void clanChanged();
  void friendListChanged();
  void blockListChanged();
  void lastInterChanged();
  void lastMsgChanged();
  void langChanged();
  void deviceChanged();

 private:
  AppState() = default;
  ScreenMetrics screen_;
  QString backendId_, titlePlayerId_, sessionTicket_, username_;
  qint64 highScore_ = 0;
  QVariant shadowBan_;
  QVariantMap clan_;
  QVariantList friendList_;
  QStringList blockList_;
  qint64 lastInter_ = 0, lastMsg_ = 0;
  QString lang_ = QStringLiteral("en");
  QString platform_, environment_;
};

}  // namespace corvane
