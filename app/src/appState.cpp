/*
 * Holds in one object the values that screens and requests share, and tells QML when they change.
 * startUp puts the slots into their starting state from the content area, platform, environment
 * and clock; after that the setters replace them one by one, storing the value before they emit.
 * The gradients, clan tags, leaderboard names and text table are built on first use and kept for
 * the rest of the run, and the ForQml methods turn the first two into plain lists and maps.
 */
#include "src/appState.h"

#include <QDebug>
#include <QQmlEngine>
#include <QSet>

#include "src/keys.h"
#include "src/qmlRegistry.h"
#include "src/scripts/helper.h"

namespace corvane {

namespace {

// The order is fixed as r, g, b, a, so a reader in QML finds the alpha at index 3.
QVariantList rgbaList(const Rgba& c) { return {c.r, c.g, c.b, c.a}; }

// Takes the letters used in clanTags. The letter 'r' has no case of its own and gets the red of
// the default, as any unlisted letter would.
QColor tagColor(char kind) {
  switch (kind) {
    case 'g': return QColor::fromRgbF(0.3f, 0.75f, 0.3f);
    case 'b': return QColor::fromRgbF(0.2f, 0.25f, 0.7f);
    default: return QColor::fromRgbF(0.85f, 0.2f, 0.2f);
  }
}

QJsonObject readTextTable() {
  const std::optional<QJsonValue> table = GetTableData(QStringLiteral("src/data/localization.json"));
  if (!table) return {};  // GetTableData has said why
  if (!table->isObject()) {
    qWarning().noquote() << "Corvane: the text table src/data/localization.json is not a JSON object;"
                            " table texts stay empty";
    return {};
  }
  // A table without "en" is still returned, because its other languages remain usable. The warning
  // is worth having since startUp selects "en".
  if (!table->toObject().value(QStringLiteral("en")).isObject())
    qWarning().noquote() << "Corvane: the text table src/data/localization.json has no \"en\" texts";
  return table->toObject();
}

void registerAppState() {
  qmlRegisterSingletonType<AppState>("Corvane", 1, 0, "AppState", [](QQmlEngine*, QJSEngine*) -> QObject* {
    QObject* s = &AppState::instance();
    // Without this the QML engine would own the object its callback returns and delete it on
    // teardown, while C++ code still reads the same instance.
    QQmlEngine::setObjectOwnership(s, QQmlEngine::CppOwnership);
    return s;
  });
}
CORVANE_QML_REGISTRAR(registerAppState);
}  // namespace

namespace {
// The ratio is height divided by width, and both limits belong to the taller class. A 320 by 480
// area has 1.5, so yOffset is 0 and isShort is true; 360 by 720 has exactly 2 and gets 80; 600 by
// 800 has about 1.33 and gets 40. Only the middle class sets isShort.
ScreenMetrics metricsWithRatio(double contentWidth, double contentHeight, double ratio) {
  ScreenMetrics m;
  m.sW = contentWidth;
  m.sH = contentHeight;
  m.hW = contentWidth * 0.5;
  m.hH = contentHeight * 0.5;
  m.aspectRatio = ratio;
  if (m.aspectRatio < 1.5) {
    m.yOffset = 40;
  } else if (m.aspectRatio < 2) {
    m.yOffset = 0;
    m.isShort = true;
  } else {
    m.yOffset = 80;
  }
  return m;
}
}  // namespace

ScreenMetrics screenMetrics(double contentWidth, double contentHeight) {
  // A width of zero or less gives ratio 0 instead of a division by zero, and so falls in the
  // lowest class with yOffset 40.
  return metricsWithRatio(contentWidth, contentHeight,
                          contentWidth > 0 ? contentHeight / contentWidth : 0);
}

ScreenMetrics screenMetrics(const config::ContentArea& area) {
  // The ratio comes from the area itself and may differ from height / width, so the class can
  // differ from what the other overload picks for the same size.
  return metricsWithRatio(area.width, area.height, area.aspectRatio);
}

// The position in this list is the number that frameGradient takes, so reordering entries changes
// which fill an existing number shows.
const std::array<FrameGradient, 6>& frameGradients() {
  static const std::array<FrameGradient, 6> list{{
      {"Dark Grey", {0.3, 0.3, 0.33, 0.95}, {0.18, 0.18, 0.2, 0.95}},
      {"Blue Grey", {0.8, 0.9, 1, 0.9}, {0.7, 0.8, 0.95, 0.9}},
      {"Pastel Pink", {0.95, 0.8, 0.9, 0.9}, {0.9, 0.7, 0.8, 0.9}},
      {"Sunset", {1, 0.6, 0.2, 0.9}, {0.9, 0.3, 0.5, 0.9}},
      {"Ocean Blue", {0.7, 0.9, 1, 0.9}, {0.2, 0.6, 1, 0.9}},
      {"Green", {0.2, 0.8, 0.3, 0.9}, {0.1, 0.4, 0.2, 0.9}},
  }};
  return list;
}

std::optional<FrameGradient> frameGradient(int index) {
  // Numbers count from 1: 1 gives "Dark Grey", 6 gives "Green", while 0 and 7 give nothing. The
  // upper limit has to follow the array size if entries are added.
  if (index < 1 || index > 6) return std::nullopt;
  return frameGradients()[index - 1];
}

const QList<ClanTag>& clanTags() {
  static const QList<ClanTag> list = [] {
    const std::pair<const char*, char> tagColours[] = {
        {"Casual", 'g'},  {"Social", 'b'},      {"Active", 'b'},     {"Friendly", 'g'},
        {"Serious", 'r'}, {"Chill", 'b'},       {"All Ages", 'g'},   {"Mature", 'r'},
        {"Competitive", 'r'}, {"Tournament", 'b'}, {"Beginner", 'g'}, {"Hardcore", 'r'},
    };
    QList<ClanTag> out;
    for (const auto& [txt, colour] : tagColours) {
      const QString t = QString::fromLatin1(txt);
      // remove() edits the string it is called on, so it works on a copy and t keeps its blank:
      // "All Ages" is stored as txt with the icon name "iconAllAges".
      out.append({t, QStringLiteral("icon") + QString(t).remove(QLatin1Char(' ')), tagColor(colour)});
    }
    return out;
  }();
  return list;
}

const QStringList& leaderboardNames() {
  static const QStringList list{QStringLiteral("High Score"),        QStringLiteral("Weekly Leaderboard"),
                                QStringLiteral("Daily Leaderboard"), QStringLiteral("Around You"),
                                QStringLiteral("Best Score"),        QStringLiteral("Jack Hanged")};
  return list;
}

AppState& AppState::instance() {
  // Never destroyed: QML engines and late timers may still read it at exit.
  static AppState* state = new AppState;
  return *state;
}

void AppState::startUp(const config::ContentArea& area, const QString& platform,
                       const QString& environment, qint64 nowSeconds) {
  // All slots are assigned before the first signal goes out, so a handler that reads several of
  // them never sees a mix of old and new values. The signals are sent even where a value stayed
  // the same.
  screen_ = screenMetrics(area);
  lastInter_ = nowSeconds;
  lastMsg_ = nowSeconds;
  friendList_.clear();
  blockList_.clear();
  lang_ = QStringLiteral("en");
  highScore_ = 0;
  shadowBan_ = QVariant();
  clan_.clear();
  platform_ = platform;
  environment_ = environment;
  backendId_.clear();
  titlePlayerId_.clear();
  sessionTicket_.clear();
  username_.clear();
  emit screenChanged();
  emit lastInterChanged();
  emit lastMsgChanged();
  emit friendListChanged();
  emit blockListChanged();
  emit langChanged();
  emit clanChanged();
  emit deviceChanged();
  emit accountChanged();
}

QString AppState::appVersion() { return QString::fromLatin1(config::kBuild.version); }
// A separate literal from the constant of the same name in realtime-app-info.h; a version change
// has to reach both.
QString AppState::multiplayerVersion() { return QStringLiteral("1.2"); }

// accountChanged is shared by six properties, so one emit makes QML re-read all of them. Returning
// early on an equal value spares that work and stops a handler that writes the same value back
// from looping.
void AppState::setBackendId(const QString& v) {
  if (v == backendId_) return;
  backendId_ = v;
  emit accountChanged();
}
void AppState::setTitlePlayerId(const QString& v) {
  if (v == titlePlayerId_) return;
  titlePlayerId_ = v;
  emit accountChanged();
}
void AppState::setSessionTicket(const QString& v) {
  if (v == sessionTicket_) return;
  sessionTicket_ = v;
  emit accountChanged();
}
void AppState::setUsername(const QString& v) {
  if (v == username_) return;
  username_ = v;
  emit accountChanged();
}
void AppState::setHighScore(qint64 v) {
  if (v == highScore_) return;
  highScore_ = v;
  emit accountChanged();
}
// Stores and notifies without comparing, unlike the setters above, so setting the same value again
// still emits.
void AppState::setShadowBan(const QVariant& v) {
  shadowBan_ = v;
  emit accountChanged();
}
bool AppState::isShadowBanned() const {
  // Both the boolean true and the string "true" pass, as a boolean variant converts to "true". The
  // number 1 becomes "1" and "True" differs in case, so neither counts; an unset slot is not
  // banned.
  return shadowBan_.isValid() && !shadowBan_.isNull() &&
         shadowBan_.toString() == QLatin1String("true");
}
void AppState::setClan(const QVariantMap& v) {
  clan_ = v;
  emit clanChanged();
}
void AppState::setFriendList(const QVariantList& v) {
  friendList_ = v;
  emit friendListChanged();
}
void AppState::setBlockList(const QStringList& v) {
  blockList_ = v;
  emit blockListChanged();
}
void AppState::clearAccount() {
  // The slots are emptied directly and not through their setters, so accountChanged goes out once,
  // after all of them are empty, instead of once per slot.
  username_.clear();
  sessionTicket_.clear();
  backendId_.clear();
  clan_.clear();
  emit accountChanged();
  emit clanChanged();
}

void AppState::setLastInter(qint64 v) {
  lastInter_ = v;
  emit lastInterChanged();
}
void AppState::setLastMsg(qint64 v) {
  lastMsg_ = v;
  emit lastMsgChanged();
}

void AppState::setLang(const QString& v) {
  // The language is not checked against the text table here; an unknown one is accepted and shows
  // up as empty results from text().
  if (v == lang_) return;
  lang_ = v;
  emit langChanged();
}

const QJsonObject& AppState::textTable() {
  // The result is kept even when reading failed, so an empty table stays empty for the run and the
  // file is not tried again.
  static const QJsonObject table = readTextTable();
  return table;
}

QString AppState::text(const QString& key) const {
  const QJsonValue lang = textTable().value(lang_);
  if (!lang.isObject()) {
    // Remembers the languages already reported, as a screen with many texts would otherwise repeat
    // the same warning for each. A missing key is reported at every lookup.
    static QSet<QString> told;
    if (!told.contains(lang_)) {
      told.insert(lang_);
      qWarning().noquote() << "Corvane: the text table has no language" << lang_;
    }
    return {};
  }
  const QJsonValue v = lang.toObject().value(key);
  if (!v.isString()) {
    qWarning().noquote() << "Corvane: the text table has no text" << key << "for" << lang_;
    return {};
  }
  return v.toString();
}

QVariantList AppState::gradientsForQml() const {
  QVariantList out;
  // List order matches frameGradients, so QML index 0 is the fill that frameGradient knows as 1.
  for (const FrameGradient& g : frameGradients())
    out.append(QVariantMap{{QStringLiteral("name"), QString::fromLatin1(g.name)},
                           {QStringLiteral("type"), QString::fromLatin1(FrameGradient::type)},
                           {QStringLiteral("color1"), rgbaList(g.color1)},
                           {QStringLiteral("color2"), rgbaList(g.color2)},
                           {QStringLiteral("direction"), QString::fromLatin1(FrameGradient::direction)}});
  return out;
}

QVariantList AppState::clanTagsForQml() const {
  QVariantList out;
  // The colour goes out as three numbers without alpha. QColor keeps its channels as integers, so
  // 0.3 comes back only approximately.
  for (const ClanTag& t : clanTags())
    out.append(QVariantMap{{QStringLiteral("txt"), t.txt},
                           {QStringLiteral("icon"), t.icon},
                           {QStringLiteral("color"), QVariantList{t.color.redF(), t.color.greenF(), t.color.blueF()}}});
  return out;
}

QColor AppState::chatSystemColor() { return QColor::fromRgbF(1.0f, 0.7f, 0.25f); }

QString AppState::backendAppId() { return QString::fromUtf8(keys::BACKEND_APP_ID); }
// Repeats the text of relayRegion in realtime-app-info.h, so the two need to change together.
QString AppState::relayRegion() { return QStringLiteral("US"); }
QString AppState::codeOfConductUrl() {
  return QStringLiteral("https://%1/code-of-conduct").arg(QString::fromUtf8(keys::WEB_SITE_HOST));
}
QString AppState::cloudFunctionKeyDeleteAccount() { return QString::fromUtf8(keys::CLOUD_FUNCTION_DELETE_ACCOUNT_KEY); }
QString AppState::cloudFunctionKeyGetGroups() { return QString::fromUtf8(keys::CLOUD_FUNCTION_KEY_GET_GROUPS); }
QString AppState::cloudFunctionKeyCreateGroup() { return QString::fromUtf8(keys::CLOUD_FUNCTION_KEY_CREATE_GROUP); }
QString AppState::cloudFunctionKeyEditGroup() { return QString::fromUtf8(keys::CLOUD_FUNCTION_KEY_EDIT_GROUP); }
QString AppState::cloudFunctionKeyJoinGroup() { return QString::fromUtf8(keys::CLOUD_FUNCTION_KEY_JOIN_GROUP); }
QString AppState::cloudFunctionKeyLeaveGroup() { return QString::fromUtf8(keys::CLOUD_FUNCTION_KEY_LEAVE_GROUP); }
QString AppState::cloudFunctionKeyRemovePlayer() { return QString::fromUtf8(keys::CLOUD_FUNCTION_KEY_REMOVE_PLAYER); }
QString AppState::cloudFunctionKeyPromotePlayer() { return QString::fromUtf8(keys::CLOUD_FUNCTION_KEY_PROMOTE_PLAYER); }

}  // namespace corvane
