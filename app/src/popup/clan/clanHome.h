#pragma once
// The clan page: one clan by its name. Everybody sees its banner, shield, name,
// description, status, member count, required score and tags; a visitor may join an open
// clan, a member sees the members (online ones first) and the notes button with its unread
// count, and may leave. A load that finds the viewer a member rewrites `_Clan`. The page
// reports to its opener through one callback: "search", "joined" with the clan's name,
// "leave", "edited" with the name, "banned", or nothing when it was closed (the leader
// tools add "remove" and "promote").
#include <QJsonObject>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

#include "src/popup/clan/clan.h"
#include "src/popup/kit/popupKit.h"

namespace clanHome {

void show(QQuickItem* view, const QString& groupName, clan::OnClose onClose);
void remove();
QQuickItem* group();

inline const QString kLoadError = QStringLiteral("Unable to retrieve Clan details, please try again later");
inline const QString kClanFull = QStringLiteral("Unable to join Clan because this Clan is full.");
inline const QString kJoinFailed = QStringLiteral("There was an error joining the Clan. Please try again later.");
inline const QString kLeaveFailed = QStringLiteral("There was an error leaving the clan. Please try again later.");
inline const QString kMembersFailed = QStringLiteral("Unable to retrive clan members, try again later.");

// A join reply: the clan's name when joined, else the refusal shown.
struct JoinOutcome {
  std::optional<QString> joined;
  QString message;
};
JoinOutcome joinOutcome(const std::optional<QJsonObject>& reply);
// A leave reply that counts as left (`success`, or `isNotMember`).
bool leaveAccepted(const std::optional<QJsonObject>& reply);

// An answer of the presence lookup: with code 0 the online members move before the offline
// ones; with any other code every member is offline and the order stays.
void applyPresence(QList<clan::ClanMember>& members, int errorCode, const clan::PresenceMap& result);
// A GetPlayerProfiles result: each profile names the member with its id.
void applyProfiles(QList<clan::ClanMember>& members, const QJsonObject& result);
// The title ids of the next members to fetch: from the first member without a name on, at most 20.
QStringList nextProfileBatch(const QList<clan::ClanMember>& members);

class PageController : public popupKit::PopupController {
  Q_OBJECT
  Q_PROPERTY(bool loaded READ loaded NOTIFY pageChanged)
  Q_PROPERTY(QString name READ name NOTIFY pageChanged)
  Q_PROPERTY(QString description READ description NOTIFY pageChanged)
  Q_PROPERTY(QString statusLine READ statusLine NOTIFY pageChanged)
  Q_PROPERTY(QString membersLine READ membersLine NOTIFY pageChanged)
  Q_PROPERTY(QString scoreLine READ scoreLine NOTIFY pageChanged)
  Q_PROPERTY(QVariantList tags READ tags NOTIFY pageChanged)
  Q_PROPERTY(int banner READ banner NOTIFY pageChanged)
  Q_PROPERTY(int shield READ shield NOTIFY pageChanged)
  Q_PROPERTY(int shieldFrame READ shieldFrame NOTIFY pageChanged)
  Q_PROPERTY(bool isMember READ isMember NOTIFY pageChanged)
  Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY pageChanged)
  Q_PROPERTY(bool joinEnabled READ joinEnabled NOTIFY pageChanged)
  Q_PROPERTY(int badge READ badge NOTIFY badgeChanged)
  Q_PROPERTY(QVariantList memberRows READ memberRows NOTIFY membersChanged)
  Q_PROPERTY(bool loadMoreVisible READ loadMoreVisible NOTIFY membersChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
 public:
  PageController(QString groupName, clan::OnClose onClose);

  bool loaded() const { return loaded_; }
  QString name() const { return view_.name; }
  QString description() const;
  QString statusLine() const;
  QString membersLine() const;
  QString scoreLine() const;
  QVariantList tags() const;
  int banner() const { return view_.details.frame; }
  int shield() const { return view_.details.sprite; }
  int shieldFrame() const { return view_.details.iconFrame; }
  bool isMember() const { return view_.isMember; }
  bool isAdmin() const { return view_.isAdmin; }
  bool joinEnabled() const { return view_.details.isOpen; }
  // Unread notes on the "Clan Inbox" button; 0 hides the badge.
  int badge() const { return badgeHidden_ ? 0 : unread_; }
  // {member, name, sprite, leader, online, own} of every member drawn, in list order.
  QVariantList memberRows() const;
  bool loadMoreVisible() const { return loaded_ && view_.isMember && firstUnnamed() >= 0; }
  bool busy() const { return busy_; }
  const clan::ClanView& view() const { return view_; }

  void load();
  Q_INVOKABLE void closePressed();
  Q_INVOKABLE void searchPressed();
  Q_INVOKABLE void settingsPressed();
  Q_INVOKABLE void shieldPressed();
  Q_INVOKABLE void joinPressed();
  Q_INVOKABLE void leavePressed();
  Q_INVOKABLE void inboxPressed();
  Q_INVOKABLE void loadMorePressed();
  Q_INVOKABLE void rowReleased(int member, qreal sx, qreal sy, qreal ex, qreal ey, bool inside);

 signals:
  void pageChanged();
  void badgeChanged();
  void membersChanged();
  void busyChanged();

 protected:
  QRectF tapOutsideArea() const override;
  void tappedOutside() override;

 private:
  void gotPage(const std::optional<QJsonObject>& result);
  void loadError(bool ownClanGone);
  void presenceAnswered(int code, const clan::PresenceMap& result);
  void fetchFirstProfiles();
  void draw();
  void join();
  void leave();
  int firstUnnamed() const;
  void setBusy(bool b);
  void message(const QString& text);
  // Closes the page and reports; `stay` reports and keeps the page ("joined", "banned").
  void finish(const clan::Report& report);
  void report(const clan::Report& report);
  clan::OnClose finisher();

  QString requested_;
  clan::OnClose onClose_;
  clan::ClanView view_;
  bool loaded_ = false;
  bool busy_ = false;
  bool awaitingPresence_ = false;
  int unread_ = 0;
  bool badgeHidden_ = false;
};

}  // namespace clanHome
