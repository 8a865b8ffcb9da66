#include "clanFixture.h"

#include <QCoreApplication>
#include <algorithm>
#include <QJsonArray>

#include "platform/backend/backendClient.h"
#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/popup/alertMessage.h"
#include "src/popup/clan/clanCreate.h"
#include "src/popup/clan/clanEdit.h"
#include "src/popup/clan/clanFrame.h"
#include "src/popup/clan/clanHome.h"
#include "src/popup/clan/clanIcon.h"
#include "src/popup/clan/clanSearch.h"
#include "src/popup/clan/clanTagPicker.h"
#include "src/popup/frame.h"
#include "src/popup/pickerScroll.h"
#include "src/popup/textEntry.h"
#include "src/scenes/sceneManager.h"

namespace clanTest {

void ClanFixture::SetUp() {
  ASSERT_TRUE(dir.isValid());
  saveTable::setFolder(dir.path());
  auto& app = corvane::AppState::instance();
  app.setBackendId(kMeBackend);
  app.setTitlePlayerId(kMe);
  app.setSessionTicket(kTicket);
  app.setUsername("Ana");
  app.setHighScore(5000);
  app.setClan({});
  h = std::make_unique<corvane::testing::QuickHarness>();
  makeHost();
  backend = std::make_unique<launcherTest::FakeBackend>();
  ASSERT_TRUE(backend->ok());
  sounds = std::make_unique<popupTest::SoundLog>();
  clan::clearStandInCalls();
  clan::Links links;
  links.queryPresence = [this](const QStringList& ids, clan::PresenceReply reply) {
    presenceAsked << ids;
    reply(presenceCode, presenceCode == 0 ? presence : clan::PresenceMap{});
  };
  clan::setLinks(links);
}

void ClanFixture::TearDown() {
  clan::setLinks({});
  for (auto remove : {clanHome::remove, clanSearch::remove, clanCreate::remove, clanEdit::remove, clanFrame::remove,
                      clanIcon::remove, clanTagPicker::remove, frame::remove, pickerScroll::remove, textEntry::remove,
                      alertMessage::remove})
    remove();
  popupTest::flushDeletes();
  sounds.reset();
  corvane::SceneManager::instance().setTopLayer(nullptr);
  h.reset();
  backend.reset();
  corvane::AppState::instance().setClan({});
  saveTable::setFolder({});
}

void ClanFixture::resize(int width, int height) {
  corvane::SceneManager::instance().setTopLayer(nullptr);
  h = std::make_unique<corvane::testing::QuickHarness>(width, height);
  makeHost();
}

void ClanFixture::makeHost() {
  host = h->load(QUrl::fromLocalFile(QStringLiteral(CLANS_HOST_QML)).toString());
  ASSERT_NE(host, nullptr) << qPrintable(h->lastError());
  host->setSize(h->view()->size());
  corvane::SceneManager::instance().setTopLayer(host);
}

bool ClanFixture::waitRequests(const QString& op, int n) {
  const bool got =
      h->waitFor([&] { return backend->count(op) >= n && !backend::BackendClient::instance().pendingRequests(); }, 10000);
  QCoreApplication::processEvents();
  return got;
}

QStringList ClanFixture::alertTexts() {
  QQuickItem* g = alertMessage::group();
  return g ? h->texts(g) : QStringList{};
}

void ClanFixture::pressAlert(int which) {
  QQuickItem* g = alertMessage::group();
  ASSERT_NE(g, nullptr);
  popupTest::finishEntrance(g);
  tap(which == 0 ? QStringLiteral("closeBtn") : QStringLiteral("pill%1").arg(which), g);
}

void ClanFixture::reveal(QQuickItem* item) {
  // Positioners lay out their children when they are polished: before the next frame, an
  // item that just came into view may not stand where it will be drawn.
  QList<QQuickItem*> chain;
  for (QQuickItem* p = item; p; p = p->parentItem()) chain.prepend(p);
  for (QQuickItem* p : chain) p->ensurePolished();
  for (QQuickItem* p = item->parentItem(); p; p = p->parentItem()) {
    if (!p->inherits("QQuickFlickable")) continue;
    auto* content = p->property("contentItem").value<QQuickItem*>();
    if (!content) continue;
    const qreal y = item->mapToItem(content, QPointF(0, 0)).y();
    const qreal top = p->property("contentY").toReal();
    if (y >= top && y + item->height() <= top + p->height()) continue;
    const qreal origin = p->property("originY").toReal() - p->property("topMargin").toReal();
    const qreal end = p->property("originY").toReal() + p->property("contentHeight").toReal() +
                      p->property("bottomMargin").toReal() - p->height();
    p->setProperty("contentY", std::clamp(y - 20, origin, std::max(origin, end)));
    QCoreApplication::processEvents();
  }
}

void ClanFixture::tap(const QString& name, QQuickItem* from) {
  QQuickItem* item = h->find(name, from);
  if (!item) h->waitFor([&] { return (item = h->find(name, from)) != nullptr; }, 2000);
  ASSERT_NE(item, nullptr) << qPrintable(name);
  ASSERT_TRUE(item->isVisible()) << qPrintable(name);
  reveal(item);
  h->tap(item);
}

bool ClanFixture::imagesReady(QQuickItem* from) {
  return h->waitFor([&] {
    std::function<bool(QQuickItem*)> ready = [&](QQuickItem* i) {
      if (i->isVisible() && i->inherits("QQuickImage") && i->property("status").toInt() == 2) return false;  // Loading
      for (QQuickItem* c : i->childItems())
        if (!ready(c)) return false;
      return true;
    };
    return ready(from ? from : h->view());
  });
}

void ClanFixture::shot(const QString& name, QQuickItem* from) {
  imagesReady(from);
  h->screenshot(name);
}

void ClanFixture::drag(const QString& name, QQuickItem* from, QPointF by) {
  QQuickItem* item = h->find(name, from);
  if (!item) h->waitFor([&] { return (item = h->find(name, from)) != nullptr; }, 2000);
  ASSERT_NE(item, nullptr) << qPrintable(name);
  reveal(item);
  const QPointF start = popupTest::centreOf(item);
  popupTest::drag(*h, start, start + by);
}

QJsonObject details(const QString& status, int score, const QJsonArray& tags, int frame, int iconFrame, int sprite,
                    const QString& description) {
  return {{"status", status}, {"score", score}, {"tag", tags}, {"frame", frame},
          {"iconFrame", iconFrame}, {"sprite", sprite}, {"description", description}};
}

QJsonObject pageResult(const QString& name, const QString& id, const QJsonObject& d, const QList<Member>& members,
                       bool isMember, const QJsonArray& notes) {
  QJsonArray list;
  for (const Member& m : members)
    list << QJsonObject{{"entityId", m.titleId}, {"backendId", m.backendId}, {"roleId", m.leader ? "admins" : "members"}};
  return {{"group", QJsonObject{{"GroupName", name}, {"Group", QJsonObject{{"Id", id}}}}},
          {"details", d},
          {"notes", notes},
          {"isMember", isMember},
          {"members", list}};
}

launcherTest::FakeBackend::FunctionHandler profilesOf(const QStringList& named) {
  return [named](const QJsonObject& p) -> std::optional<QJsonObject> {
    QJsonArray profiles;
    for (const QJsonValue& id : p.value("TitlePlayerIds").toArray()) {
      const int n = int(named.indexOf(id.toString()));
      if (n < 0) continue;
      profiles << QJsonObject{{"Id", id}, {"DisplayName", QStringLiteral("Name%1").arg(n)}, {"AvatarUrl", QString::number(n + 1)}};
    }
    return QJsonObject{{"Profiles", profiles}};
  };
}

}  // namespace clanTest
