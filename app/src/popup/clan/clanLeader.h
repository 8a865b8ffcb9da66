#pragma once
// The leader's tools on the clan page: the settings picker ("Edit Clan", "Blocked", "Clan
// Search") and the member menu ("Profile", "Remove", "Block", "Promote"), whose last three
// ask first and then send their request behind the activity indicator. A request that
// succeeds ends the page with "remove" or "promote" and the clan's name, so that its caller
// shows it again with the roles read afresh; any other answer shows its error and the page
// stays. Everything opens inside the page, so it goes with the page.
#include <QJsonObject>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <optional>

#include "src/popup/clan/clan.h"
#include "src/popup/kit/popupKit.h"

namespace clanLeader {

inline const QStringList kSettingsOptions{QStringLiteral("Edit Clan"), QStringLiteral("Blocked"),
                                          QStringLiteral("Clan Search")};
inline const QStringList kMemberOptions{QStringLiteral("Profile"), QStringLiteral("Remove"), QStringLiteral("Block"),
                                        QStringLiteral("Promote")};
inline const QString kRemoveFailed =
    QStringLiteral("There was an error removing player from the clan. Please try again later.");
inline const QString kPromoteFailed =
    QStringLiteral("There was an error promoting player to clan leader. Please try again later.");

enum class Action { Remove, Block, Promote };
// The member menu's option for an action; nothing for "Profile" or any other text.
std::optional<Action> actionOf(const QString& option);

// The message box that asks before an action: title and text with the member's name.
struct Confirmation {
  QString title;
  QString text;
};
Confirmation confirmation(Action action, const QString& name);
// The member's name as the menu shows it: "Player" when it has none.
QString memberName(const clan::ClanMember& member);
// The reply carries `success` true: anything else, an empty reply included, is a refusal.
bool succeeded(const std::optional<QJsonObject>& reply);
QString failureText(Action action);

// The settings button: the picker titled "Settings".
void openSettings(QQuickItem* page, const clan::ClanView& view, clan::OnClose finish);
// "Edit Clan" and the leader's shield: the clan form; a saved change ends the page with "edited".
void openEditForm(QQuickItem* page, const clan::ClanView& view, clan::OnClose finish);
// A member row other than the leader's own: the picker titled with the member's name.
void openMemberMenu(QQuickItem* page, const clan::ClanView& view, const clan::ClanMember& member, clan::OnClose finish);

// The activity indicator of a running request, inside the page; null when none runs.
QQuickItem* group();
void remove();

// The running request: its indicator is the popup instance, so that a page closed meanwhile
// takes the request's answer with it.
class ActionController : public popupKit::PopupController {
  Q_OBJECT
 public:
  ActionController(Action action, clan::ClanView view, clan::ClanMember member, clan::OnClose finish);
  void send();

 private:
  void answered(bool ok);
  Action action_;
  clan::ClanView view_;
  clan::ClanMember member_;
  clan::OnClose finish_;
};

}  // namespace clanLeader
