/*
 * Turns clan data from the wire into bounded values and gives the clan screens their shared look,
 * records and outside links. ClanView::read builds a page record from one result through the small
 * number and text readers, and the display helpers turn its fields into chips, colours and score
 * lines. Calls to other popups, presence and read markers go through one static Links object.
 * setLinks replaces that object whole, so code that asks links() afterwards, such as unreadNotes,
 * sees the new one.
 */
#include "src/popup/clan/clan.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

#include "platform/backend/backendClient.h"
#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/popup/clan/clanInbox.h"
#include "src/popup/clan/clanLeader.h"
#include "src/popup/kit/popupKit.h"
#include "src/popup/kit/spriteImages.h"
#include "src/popup/profile/player.h"
#include "src/scripts/client.h"
#include "src/scripts/helper.h"
#include "src/cloud/cloudRequest.h"

namespace clan {

namespace {
// A finite number, or the decimal text of one.
std::optional<double> numberOf(const QJsonValue& v) {
  bool ok = v.isDouble();
  const double d = ok ? v.toDouble() : v.isString() ? v.toString().trimmed().toDouble(&ok) : 0;
  if (!ok || !std::isfinite(d)) return std::nullopt;
  return d;
}
}  // namespace

int wholeIn(const QJsonValue& v, int low, int high, int fallback) {
  const std::optional<double> d = numberOf(v);
  // Tested while still a double, because converting an out-of-range double to int is undefined.
  // With 1 to 4 and fallback 1, "3" gives 3, while 2.5 and 7 both give 1.
  if (!d || *d != std::floor(*d) || *d < low || *d > high) return fallback;
  return int(*d);
}

std::optional<QString> textOf(const QJsonValue& v, int maxBytes) {
  if (!v.isString()) return std::nullopt;
  return popupKit::cutToBytes(v.toString(), maxBytes);
}

qint64 clampedWhole(const QJsonValue& v, qint64 low, qint64 high, qint64 fallback) {
  const std::optional<double> d = numberOf(v);
  if (!d) return fallback;
  // Clamping comes before the cast, so a huge number cannot overflow. With 0 to 1,000,000,
  // 2,500,000 gives 1,000,000, 999.9 gives 999 and -3 gives 0.
  return qint64(std::clamp(std::floor(*d), double(low), double(high)));
}

namespace {
std::optional<qint64> scoreOf(const QJsonValue& v) {
  // Tested first so that an unreadable score stays absent instead of turning into 0, which is a
  // real setting.
  if (!numberOf(v)) return std::nullopt;
  return clampedWhole(v, 0, kTopScore, 0);
}

QString text(const QJsonObject& o, const char* key, int maxBytes = kNameMaxBytes) {
  return textOf(o.value(QLatin1String(key)), maxBytes).value_or(QString());
}
}  // namespace

ClanDetails ClanDetails::read(const QJsonValue& value) {
  const QJsonObject d = value.toObject();
  ClanDetails out;
  out.status = textOf(d.value(QStringLiteral("status")), 16);
  // A status that is missing or no text leaves the clan not open.
  out.isOpen = out.status && out.status->compare(QLatin1String("open"), Qt::CaseInsensitive) == 0;
  out.score = scoreOf(d.value(QStringLiteral("score")));
  out.description = textOf(d.value(QStringLiteral("description")), kTextMaxBytes);
  for (const QJsonValue& t : d.value(QStringLiteral("tag")).toArray()) {
    if (out.tag.size() == 3) break;
    // An entry that is no text still takes its place as an empty string, so the tags after it keep
    // their slots: ["A", 5, "B"] is read as "A", "", "B".
    out.tag << textOf(t, 32).value_or(QString());
  }
  out.frame = wholeIn(d.value(QStringLiteral("frame")), 1, kBanners, 1);
  out.iconFrame = wholeIn(d.value(QStringLiteral("iconFrame")), 1, kShieldFrames, 1);
  out.sprite = popupKit::clampFrame(QStringLiteral("shield"), d.value(QStringLiteral("sprite")).toVariant());
  return out;
}

ClanView ClanView::read(const QJsonObject& result, const QString& requested, const QString& viewer) {
  ClanView v;
  const QJsonObject group = result.value(QStringLiteral("group")).toObject();
  v.name = textOf(group.value(QStringLiteral("GroupName")), kNameMaxBytes).value_or(requested);
  v.id = text(group.value(QStringLiteral("Group")).toObject(), "Id", 64);
  v.details = ClanDetails::read(result.value(QStringLiteral("details")));
  v.notes = result.value(QStringLiteral("notes")).toArray();
  v.isMember = result.value(QStringLiteral("isMember")).toBool(false);
  for (const QJsonValue& e : result.value(QStringLiteral("members")).toArray()) {
    if (v.members.size() == kMembersKept) break;
    const QJsonObject m = e.toObject();
    ClanMember member;
    member.id = text(m, "entityId", 64);
    member.backendId = text(m, "backendId", 64);
    member.roleId = text(m, "roleId", 32);
    v.members << member;
  }
  if (v.isMember) {
    // The viewer is admin only when the result says member and a leader entry carries the viewer's
    // id. The empty test matters because an unreadable id is stored as "", which would otherwise
    // match an empty viewer id.
    for (const ClanMember& m : v.members)
      if (m.isLeader() && !m.id.isEmpty() && m.id == viewer) v.isAdmin = true;
  }
  return v;
}

QStringList shownTags(const QStringList& stored) {
  QStringList out;
  const QList<corvane::ClanTag>& all = corvane::clanTags();
  // Gaps are filled by position: one stored tag is followed by the second and third of clanTags(),
  // which must therefore hold at least three. A stored empty text counts as present and is not
  // replaced.
  for (int i = 0; i < 3; ++i) out << (i < stored.size() ? stored.at(i) : all.at(i).txt);
  return out;
}

std::optional<QColor> tagColor(const QString& text) {
  for (const corvane::ClanTag& t : corvane::clanTags())
    if (t.txt.compare(text, Qt::CaseInsensitive) == 0) return t.color;
  return std::nullopt;
}

QVariantMap tagChip(const QString& text) {
  // Only the label is shortened; the colour is looked up by the full text, so a long tag still
  // finds its own.
  return {{QStringLiteral("label"), popupKit::shorten(text, kTagLabelBytes)},
          {QStringLiteral("color"), tagColor(text).value_or(QColor(Qt::white))}};
}

QVariantList tagChips(const QStringList& texts) {
  QVariantList out;
  for (const QString& t : texts) out << tagChip(t);
  return out;
}

QString scoreValueText(qint64 score) { return score > 0 ? comma_value(score) : QStringLiteral("None"); }

QString requiredScoreLine(const std::optional<qint64>& score) {
  return QStringLiteral("Required Highscore: ") + scoreValueText(score.value_or(0));
}

qint64 nextRequiredScore(qint64 score) {
  if (score <= 0) return 1000;
  // A score that is not one of the button's steps also leads back to 0: 2,500 goes to 25,000, then
  // 250,000, and the next product, 2,500,000, is past the top.
  const qint64 next = score * 10;
  return next > kTopScore ? 0 : next;
}

std::optional<QColor> scoreButtonFill(qint64 score) {
  switch (score) {
    case 0: return QColor::fromRgbF(0, 0, 0, 0.1f);
    case 1000: return QColor::fromRgbF(1, 0.75f, 0, 0.6f);
    case 10000: return QColor::fromRgbF(1, 0.45f, 0.1f, 0.7f);
    case 100000: return QColor::fromRgbF(0.5f, 0, 0.8f, 0.7f);
    case 1000000: return QColor::fromRgbF(0.8f, 0.2f, 0.2f, 0.8f);
    default: return std::nullopt;
  }
}

QColor scoreBadgeColor(qint64 score) {
  // Zero has a button fill of its own, so it is kept out of the lookup to get the badge's grey.
  if (score > 0)
    if (const auto fill = scoreButtonFill(score)) return *fill;
  return QColor::fromRgbF(0, 0, 0, 0.2f);
}

QVariantMap gradient(int shieldFrame) {
  const corvane::FrameGradient g = corvane::frameGradient(shieldFrame).value_or(corvane::frameGradients()[0]);
  auto colour = [](const corvane::Rgba& c) { return QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(c.a)); };
  return {{QStringLiteral("name"), QString::fromLatin1(g.name)},
          {QStringLiteral("color1"), colour(g.color1)},
          {QStringLiteral("color2"), colour(g.color2)}};
}

bool isOwnClan(const QString& name) {
  const QVariantMap own = corvane::AppState::instance().clan();
  // Without the contains test, a record that has no Name would read as an empty string and match
  // an empty name.
  return own.contains(QStringLiteral("Name")) && own.value(QStringLiteral("Name")).toString() == name;
}

void rememberOwnClan(const ClanView& view) {
  corvane::AppState::instance().setClan({{QStringLiteral("Name"), view.name},
                                         {QStringLiteral("Id"), view.id},
                                         {QStringLiteral("Sprite"), view.details.sprite}});
}

namespace {
// Letters and digits pass; anything else is written as hexadecimal.
QString markerPart(const QString& text) {
  // One character outside ASCII letters and digits turns the whole text into hexadecimal: "a-b"
  // becomes "x612d62". No hyphen, dot, slash or percent sign can therefore reach the marker name.
  for (const QChar c : text)
    if (!(c.isLetterOrNumber() && c.unicode() < 128)) return QStringLiteral("x") + QString::fromLatin1(text.toUtf8().toHex());
  return text;
}
}  // namespace

QString noteReadMarker(const QString& clanId, const QJsonObject& note) {
  // An id outside 1 to 3 gives slot 0, so the note still gets a marker name.
  const int slot = wholeIn(note.value(QStringLiteral("id")), 1, 3, 0);
  const QString created = textOf(note.value(QStringLiteral("created")), 32).value_or(QString());
  // An ISO time goes in as its seconds; any other text only in hexadecimal.
  const std::optional<qint64> seconds = TimeStamp(created);
  // Chained arg() calls search the text built so far, so a "%2" inside the clan id would be filled
  // in by mistake; markerPart has removed any percent sign.
  return QStringLiteral("noteRead-%1-%2-%3.json")
      .arg(markerPart(clanId))
      .arg(slot)
      .arg(seconds ? QString::number(*seconds) : markerPart(created));
}

int unreadNotes(const ClanView& view) {
  int n = 0;
  for (const QJsonValue& v : view.notes) {
    const QJsonObject note = v.toObject();
    // An empty text passes this test, so such a note can still count as unread.
    if (!note.value(QStringLiteral("created")).isString()) continue;
    if (!links().isNoteRead(view, note)) ++n;
  }
  return n;
}

// --- links ---

namespace {
Links& current() {
  static Links l = Links::defaults();
  return l;
}
}  // namespace

std::function<void(const QStringList&, PresenceReply)> presenceThrough(corvane::platform::realtime::RoomPeer& room) {
  // The returned function may outlive the room client. The weak pointer notices that, and the
  // caller then gets an error code and an empty result instead of silence.
  QPointer<corvane::platform::realtime::RoomPeer> peer(&room);
  return [peer](const QStringList& ids, PresenceReply reply) {
    if (!peer) {
      if (reply) reply(1001, {});
      return;
    }
    // Set before the query, so that an answer arriving at once finds it. A second lookup made
    // before the first is answered overwrites this handler, and the first reply is then lost.
    peer->onPresenceResult = [reply](int code, const QString&, const PresenceMap& result) {
      if (reply) reply(code, result);
    };
    peer->queryPresence(ids);
  };
}

Links Links::defaults() {
  Links l;
  l.queryPresence = [](const QStringList& ids, PresenceReply reply) {
    // The client is fetched at each lookup, not when the links are built.
    presenceThrough(corvane::client::instance())(ids, std::move(reply));
  };
  l.openPlayerProfile = [](QQuickItem* view, const QString& id) { player::show(view, id, false, {}); };
  // The page's callback for the inbox does nothing: the page behind stays as it was.
  l.openClanInbox = [](QQuickItem* view, const ClanView& c, bool isAdmin) { clanInbox::show(view, c, isAdmin, {}); };
  l.openLeaderSettings = clanLeader::openSettings;
  l.openMemberMenu = clanLeader::openMemberMenu;
  l.isNoteRead = [](const ClanView& c, const QJsonObject& note) {
    return saveTable::loadTable(noteReadMarker(c.id, note)).isValid();
  };
  return l;
}

void setLinks(Links l) {
  // The new links are not merged with the current ones: a link replaced by an earlier call and
  // left empty in this one goes back to its default. A null backend is kept as it is.
  const Links d = Links::defaults();
  if (!l.queryPresence) l.queryPresence = d.queryPresence;
  if (!l.openPlayerProfile) l.openPlayerProfile = d.openPlayerProfile;
  if (!l.openClanInbox) l.openClanInbox = d.openClanInbox;
  if (!l.openLeaderSettings) l.openLeaderSettings = d.openLeaderSettings;
  if (!l.openMemberMenu) l.openMemberMenu = d.openMemberMenu;
  if (!l.isNoteRead) l.isNoteRead = d.isNoteRead;
  current() = std::move(l);
}

const Links& links() { return current(); }

backend::BackendClient& backendClient() {
  // The link is read at every call, so a backend changed through setLinks serves the next request.
  return cloud::titledClient(current().backend);
}

}  // namespace clan
