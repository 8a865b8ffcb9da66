#pragma once
// What the clan screens share: a clan's settings and page record as read from the wire
// (every number clamped to its range, every text capped), the look of tags and required
// scores, the player's own-clan record, the note read markers, and the links to what lies
// outside the clan page (the backend client, the presence lookup, the profile popup, the
// leader tools and the notes inbox), which tests may replace.
#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

#include "platform/realtime/roomPeer.h"

namespace backend {
class BackendClient;
}

namespace clan {

inline constexpr int kMemberCap = 50;
inline constexpr int kProfileBatch = 20;
inline constexpr int kMembersKept = 100;      // a page never holds more member entries than this
inline constexpr int kPageDescriptionBytes = 128;
inline constexpr int kRowDescriptionBytes = 64;
inline constexpr int kTagLabelBytes = 12;
inline constexpr int kNameMaxBytes = 40;      // names from the wire are capped before drawing
inline constexpr int kTextMaxBytes = 640;
inline constexpr int kShields = 10;           // frame 1 is the placeholder
inline constexpr int kBanners = 4;
inline constexpr int kShieldFrames = 6;
inline constexpr qint64 kTopScore = 1000000;

// A popup's report: its action word ("joined", "leave", "show", ...) and, for some, the
// clan's name; an empty action when it was closed.
struct Report {
  QString action;
  QVariant argument;
  bool operator==(const Report&) const = default;
};
using OnClose = std::function<void(const Report&)>;

// --- reading the wire ---
// A whole number (or the decimal text of one) from low to high; `fallback` for anything else
// (frame numbers: an unknown frame is no frame).
int wholeIn(const QJsonValue& v, int low, int high, int fallback);
// A number (or its decimal text) rounded down and held within low to high; `fallback` for a
// value that is no number (counts and scores: a count past the cap is the cap).
qint64 clampedWhole(const QJsonValue& v, qint64 low, qint64 high, qint64 fallback);
// A text capped at maxBytes (cut at a whole character); nothing when the value is no text.
std::optional<QString> textOf(const QJsonValue& v, int maxBytes);

// A clan's stored settings as the screens use them.
struct ClanDetails {
  std::optional<QString> status;       // as stored
  bool isOpen = false;                 // status is "open" without regard to case
  std::optional<qint64> score;         // a whole number, within 0 to 1,000,000
  std::optional<QString> description;
  QStringList tag;                     // the stored texts, at most three
  int frame = 1;                       // banner 1..4
  int iconFrame = 1;                   // shield frame 1..6
  int sprite = 1;                      // shield 1..10
  static ClanDetails read(const QJsonValue& details);
};

struct ClanMember {
  QString id;         // title player id
  QString backendId;
  QString roleId;
  std::optional<QString> name;  // absent until the member's profile has been read
  int sprite = 1;
  bool online = false;
  bool isLeader() const { return roleId == QLatin1String("admins"); }
};

// The page's record of one clan, built from one GetClanFullDetails result.
struct ClanView {
  QString name;
  QString id;
  ClanDetails details;
  QJsonArray notes;
  bool isMember = false;
  bool isAdmin = false;
  QList<ClanMember> members;
  // `requested` stands in for a missing group name; `viewer` is the viewer's title player id.
  static ClanView read(const QJsonObject& result, const QString& requested, const QString& viewer);
};

// --- the look ---
// Slot i shows the i-th stored tag, or the i-th of "Casual", "Social", "Active".
QStringList shownTags(const QStringList& stored);
// The colour of the clan tag with this text, case ignored; nothing for an unknown text.
std::optional<QColor> tagColor(const QString& text);
// A tag chip: {label (12 bytes and "..."), color (the tag's, white when unknown)}.
QVariantMap tagChip(const QString& text);
QVariantList tagChips(const QStringList& texts);
// "None" for 0, else the score with thousands separators.
QString scoreValueText(qint64 score);
// "Required Highscore: None" / "Required Highscore: 10,000".
QString requiredScoreLine(const std::optional<qint64>& score);
// The step of the required-score button: None, 1,000, 10,000, 100,000, 1,000,000, None.
qint64 nextRequiredScore(qint64 score);
// The button's fill for one of the five values; nothing for any other (the fill stays).
std::optional<QColor> scoreButtonFill(qint64 score);
// The directory's score badge for a score above 0: the tier colour, grey for other values.
QColor scoreBadgeColor(qint64 score);
// The shield frame's {name, color1, color2}; frame 1 for a number out of range.
QVariantMap gradient(int shieldFrame);

// --- the player's own clan (`_Clan`) ---
// The player is in a clan and `_Clan` names this one.
bool isOwnClan(const QString& name);
// `_Clan` = {Name, Id, Sprite} of the view.
void rememberOwnClan(const ClanView& view);

// --- note read markers ---
// The stored-value name of a note's read marker: built from the clan's id, the note's slot
// and its time, so that no text a leader wrote can name another stored value.
QString noteReadMarker(const QString& clanId, const QJsonObject& note);
// Notes of the view that carry a time and have no read marker.
int unreadNotes(const ClanView& view);

// --- what lies outside ---
using PresenceMap = QMap<QString, corvane::platform::realtime::PresenceEntry>;
using PresenceReply = std::function<void(int errorCode, const PresenceMap& result)>;

struct Links {
  // The clan screens' backend client; null: the app's one client.
  backend::BackendClient* backend = nullptr;
  // The room client's presence lookup. The app has one slot for its answer; this fills it
  // just before it asks.
  std::function<void(const QStringList& backendIds, PresenceReply reply)> queryPresence;
  // Another player's profile popup (the profile popup's other face).
  std::function<void(QQuickItem* view, const QString& backendId)> openPlayerProfile;
  // The clan's notes inbox.
  std::function<void(QQuickItem* view, const ClanView& clan, bool isAdmin)> openClanInbox;
  // The leader's settings button and member menu; `finish` closes the page with its report.
  std::function<void(QQuickItem* view, const ClanView& clan, OnClose finish)> openLeaderSettings;
  std::function<void(QQuickItem* view, const ClanView& clan, const ClanMember& member, OnClose finish)> openMemberMenu;
  // Whether the note was read on this device.
  std::function<bool(const ClanView& clan, const QJsonObject& note)> isNoteRead;
  static Links defaults();
};
// Slots left empty take their defaults.
void setLinks(Links links);
const Links& links();
// The clan screens' backend client, its title id set.
backend::BackendClient& backendClient();
// The presence lookup through a room client of its own (a second device in a test).
std::function<void(const QStringList&, PresenceReply)> presenceThrough(corvane::platform::realtime::RoomPeer& room);

}  // namespace clan
