/*
 * Routes a picker choice to another clan popup, to a report through `finish`, or to a backend
 * request. A member action passes from the option text through actionOf and confirmation to act,
 * which opens the indicator in this namespace's single slot and then calls send. Both backend
 * callbacks meet in answered, which closes the indicator before it reports or shows an error.
 * Because pickers and message boxes answer later, their callbacks hold copies of what they need
 * and a QPointer to the page.
 */
#include "src/popup/clan/clanLeader.h"

#include <QPointer>

#include "src/appState.h"
#include "src/cloud/promotePlayerBackend.h"
#include "src/cloud/removePlayerBackend.h"
#include "src/popup/alertMessage.h"
#include "src/popup/clan/clanBlocked.h"
#include "src/popup/clan/clanEdit.h"
#include "src/popup/pickerScroll.h"

namespace clanLeader {
namespace {
// The function-local static is built on first use; act, group and remove all work on this one
// slot.
popupKit::Slot& slot() {
  static popupKit::Slot s;
  return s;
}
corvane::AppState& app() { return corvane::AppState::instance(); }

void act(QQuickItem* page, const clan::ClanView& view, const clan::ClanMember& member, Action action,
         clan::OnClose finish) {
  auto* c = new ActionController(action, view, member, std::move(finish));
  // The request goes out only after the slot has opened, since answered finds the page through the
  // controller's instance.
  if (slot().open(page, QStringLiteral("qrc:/src/popup/clan/ClanBusy.qml"), c)) c->send();
}
}  // namespace

std::optional<Action> actionOf(const QString& option) {
  if (option == QLatin1String("Remove")) return Action::Remove;
  if (option == QLatin1String("Block")) return Action::Block;
  if (option == QLatin1String("Promote")) return Action::Promote;
  return std::nullopt;
}

Confirmation confirmation(Action action, const QString& name) {
  switch (action) {
    case Action::Remove:
      return {QStringLiteral("Remove Member"), QStringLiteral("Do you want to remove %1 from the clan?").arg(name)};
    case Action::Block:
      return {QStringLiteral("Block Member"),
              QStringLiteral("Do you want to block and remove %1 from the clan?").arg(name)};
    case Action::Promote:
      return {QStringLiteral("Promote Member"),
              QStringLiteral("Do you want to promote %1 to be the Leader? You will no longer be Leader if you promote "
                             "someone else.")
                  .arg(name)};
  }
  // Reached only if `action` holds a value outside the enum; both texts are then empty.
  return {};
}

QString memberName(const clan::ClanMember& member) {
  return member.name && !member.name->isEmpty() ? *member.name : QStringLiteral("Player");
}

bool succeeded(const std::optional<QJsonObject>& reply) {
  return reply && reply->value(QStringLiteral("success")).toBool(false);
}

// Block travels as a remove request, so it shares the remove message.
QString failureText(Action action) { return action == Action::Promote ? kPromoteFailed : kRemoveFailed; }

void openEditForm(QQuickItem* page, const clan::ClanView& view, clan::OnClose finish) {
  clanEdit::show(page, view, [finish](std::optional<QString> name) {
    if (name && finish) finish({QStringLiteral("edited"), *name});
  });
}

void openSettings(QQuickItem* page, const clan::ClanView& view, clan::OnClose finish) {
  // The QPointer turns null if the page is destroyed while the picker is open, and the callback
  // checks it before use.
  QPointer<QQuickItem> into(page);
  pickerScroll::show(page, QStringLiteral("Settings"), kSettingsOptions,
                     [into, view, finish](std::optional<QString> option) {
                       if (!into || !option) return;
                       if (*option == QLatin1String("Edit Clan"))
                         openEditForm(into, view, finish);
                       else if (*option == QLatin1String("Blocked"))
                         clanBlocked::show(into, view, [] {});
                       else if (*option == QLatin1String("Clan Search") && finish)
                         finish({QStringLiteral("search"), {}});
                     });
}

void openMemberMenu(QQuickItem* page, const clan::ClanView& view, const clan::ClanMember& member, clan::OnClose finish) {
  QPointer<QQuickItem> into(page);
  const QString name = memberName(member);
  // The view and member are captured by value, because the references passed in may be gone by the
  // time an option is picked.
  pickerScroll::show(page, name, kMemberOptions, [into, view, member, name, finish](std::optional<QString> option) {
    if (!into || !option) return;
    // Profile is handled before actionOf, which returns nothing for it and would end the callback.
    if (*option == QLatin1String("Profile")) {
      clan::links().openPlayerProfile(into, member.backendId);
      return;
    }
    const std::optional<Action> action = actionOf(*option);
    if (!action) return;
    const Confirmation ask = confirmation(*action, name);
    const Action a = *action;
    alertMessage::show(into, ask.title, ask.text, QStringLiteral("Accept"), QStringLiteral("Cancel"),
                       [into, view, member, a, finish](std::optional<QString> label) {
                         // An empty optional compares unequal to "Accept", so an answer without a
                         // label sends nothing. The page is tested again because it may have gone
                         // while the question stood.
                         if (into && label == QStringLiteral("Accept")) act(into, view, member, a, finish);
                       });
  });
}

QQuickItem* group() { return slot().group(); }
void remove() { slot().close(); }

// --- the running request ---

ActionController::ActionController(Action action, clan::ClanView view, clan::ClanMember member, clan::OnClose finish)
    : action_(action), view_(std::move(view)), member_(std::move(member)), finish_(std::move(finish)) {}

void ActionController::send() {
  QPointer<ActionController> self(this);
  // An answer can arrive after the indicator has closed. The QPointer is tested before isLive,
  // since the other order could call into a destroyed controller.
  auto onSuccess = [self](const std::optional<QJsonObject>& reply) {
    if (self && self->isLive()) self->answered(succeeded(reply));
  };
  auto onError = [self](const backend::Error&) {
    if (self && self->isLive()) self->answered(false);
  };
  const backend::RequestOptions options{true, this};
  // Remove and Block share one request and differ in its flag: Block sends true, Remove sends
  // false.
  if (action_ == Action::Promote)
    promotePlayerBackend::PromotePlayer({app().titlePlayerId(), member_.id, app().sessionTicket(), view_.name},
                                        onSuccess, onError, options, &clan::backendClient());
  else
    removePlayerBackend::RemovePlayer(
        {app().titlePlayerId(), member_.id, action_ == Action::Block, app().sessionTicket(), view_.name}, onSuccess,
        onError, options, &clan::backendClient());
}

void ActionController::answered(bool ok) {
  // The page is the indicator's parent, so it must be read while the instance still exists.
  // Everything used after closeInstance is a local, because closing may take this controller with
  // it.
  QQuickItem* page = instance() ? instance()->parentItem() : nullptr;
  const clan::OnClose finish = std::exchange(finish_, {});
  const Action action = action_;
  const QString name = view_.name;
  closeInstance();
  if (ok) {
    // Block reports "remove" just as Remove does, and `name` is the clan's name, not the member's.
    if (finish) finish({action == Action::Promote ? QStringLiteral("promote") : QStringLiteral("remove"), name});
    return;
  }
  if (page) alertMessage::show(page, QStringLiteral("Error"), failureText(action), QStringLiteral("Okay"));
}

}  // namespace clanLeader
