#include "chatKit.h"

#include <QCborArray>

#include "relayKit.h"
#include "store.h"

namespace e2e {

using corvane::relay::decodeFrame;
using corvane::relay::encodeFrame;
using corvane::testkit::spinUntil;

bool RawChat::open(quint16 chatPort, const QString& chatAppId, const Account& who) {
  socket_ = std::make_unique<QWebSocket>();
  QWebSocket* s = socket_.get();
  QObject::connect(s, &QWebSocket::binaryMessageReceived, s, [this](const QByteArray& bytes) {
    bytesIn_ += bytes.size();
    largest_ = std::max(largest_, bytes.size());
    if (auto f = decodeFrame(bytes)) received_.append(*f);
  });
  QObject::connect(s, &QWebSocket::disconnected, s, [this] { closed_ = true; });
  QObject::connect(s, &QWebSocket::connected, s, [s, chatAppId, who] {
    QCborMap a;
    a.insert(QStringLiteral("app"), chatAppId);
    a.insert(QStringLiteral("ver"), QStringLiteral("1.2"));
    a.insert(QStringLiteral("user"), who.backendId);
    a.insert(QStringLiteral("ticket"), who.ticket);
    s->sendBinaryMessage(encodeFrame(QStringLiteral("auth"), a));
  });
  s->open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(chatPort)));
  return spinUntil([&] { return closed_ || !frames(QStringLiteral("authOk")).isEmpty(); }) && !closed_;
}

void RawChat::send(const QString& kind, const QCborMap& body) { socket_->sendBinaryMessage(encodeFrame(kind, body)); }

void RawChat::sub(const QStringList& channels, int history) {
  QCborMap b;
  b.insert(QStringLiteral("channels"), QCborArray::fromStringList(channels));
  if (history > 0) b.insert(QStringLiteral("history"), history);
  send(QStringLiteral("sub"), b);
}

void RawChat::unsub(const QStringList& channels) {
  QCborMap b;
  b.insert(QStringLiteral("channels"), QCborArray::fromStringList(channels));
  send(QStringLiteral("unsub"), b);
}

void RawChat::pub(const QString& channel, const QCborMap& content) {
  QCborMap b;
  b.insert(QStringLiteral("channel"), channel);
  b.insert(QStringLiteral("content"), content);
  send(QStringLiteral("pub"), b);
}

QList<QCborMap> RawChat::messages(const QString& channel) const {
  QList<QCborMap> out;
  for (const corvane::relay::Frame& f : received_)
    if (f.kind == QLatin1String("msgs") && f.body.value(QStringLiteral("channel")).toString() == channel)
      for (const QCborValue v : f.body.value(QStringLiteral("msgs")).toArray()) out.append(v.toMap());
  return out;
}

QList<QCborMap> RawChat::frames(const QString& kind) const {
  QList<QCborMap> out;
  for (const corvane::relay::Frame& f : received_)
    if (f.kind == kind) out.append(f.body);
  return out;
}

QList<int> RawChat::refusals(const QString& op, const QString& channel) const {
  QList<int> out;
  for (const QCborMap& b : frames(QStringLiteral("refused")))
    if (b.value(QStringLiteral("op")).toString() == op &&
        (channel.isNull() || b.value(QStringLiteral("channel")).toString() == channel))
      out.append(int(b.value(QStringLiteral("code")).toInteger()));
  return out;
}

QCborMap chatRecord(int code, const QString& content, const QString& id) {
  QCborMap m;
  m.insert(QStringLiteral("code"), code);
  m.insert(QStringLiteral("username"), QStringLiteral("Someone Else"));
  m.insert(QStringLiteral("avatar"), 3);
  m.insert(QStringLiteral("content"), content);
  m.insert(QStringLiteral("id"), id.isEmpty() ? QStringLiteral("m-") + content.left(16) : id);
  return m;
}

std::unique_ptr<RawChat> ChatServicesTest::raw(const Account& who) {
  auto c = std::make_unique<RawChat>();
  EXPECT_TRUE(c->open(s->chatPort, chatApp(), who)) << "not let in: " << who.name.toStdString();
  return c;
}

std::vector<std::unique_ptr<RawChat>> ChatServicesTest::crowd(int n, const QString& prefix, const QString& channel,
                                                              QList<Account>* accounts) {
  std::vector<std::unique_ptr<RawChat>> out;
  for (int i = 0; i < n; ++i) {
    const Account a = s->registerPlayer(prefix + QString::number(i));
    if (accounts) accounts->append(a);
    out.push_back(raw(a));
    out.back()->sub({channel});
  }
  EXPECT_TRUE(spinUntil([&] {
    for (const auto& c : out)
      if (c->frames(QStringLiteral("subscribed")).isEmpty()) return false;
    return true;
  }));
  return out;
}

std::unique_ptr<corvane::ChatServiceClient> ChatServicesTest::app(const Account& who) {
  auto c = std::make_unique<corvane::ChatServiceClient>(
      corvane::ChatAppInfo{QStringLiteral("ws://127.0.0.1:%1").arg(s->nameServerPort), chatApp(), QStringLiteral("1.2")});
  c->onStateChange = [](int) {};
  c->setSessionTicket(who.ticket);
  c->start(who.backendId);
  EXPECT_TRUE(spinUntil([&] { return c->isChatConnected() || c->state() == corvane::platform::realtime::ChatError; }));
  EXPECT_TRUE(c->isChatConnected());
  return c;
}

void ChatServicesTest::setStatistic(const Account& who, const QString& name, qint64 value) {
  corvane::store::Store st;
  QString why;
  ASSERT_TRUE(st.open(s->dataDir(), s->databaseUrl(), &why, corvane::store::Store::Use::Reader)) << why.toStdString();
  ASSERT_TRUE(st.run(QStringLiteral("INSERT INTO stats (backend_id, name, value, version) VALUES (?, ?, ?, 0) "
                                    "ON CONFLICT (backend_id, name) DO UPDATE SET value = excluded.value"),
                     {who.backendId, name, value}));
}

qint64 ChatServicesTest::count(const QString& sql, const QVariantList& values) {
  corvane::store::Store st;
  QString why;
  EXPECT_TRUE(st.open(s->dataDir(), s->databaseUrl(), &why, corvane::store::Store::Use::Reader)) << why.toStdString();
  return st.scalar(sql, values).toLongLong();
}

namespace {
QJsonObject clanForm(const QString& name) {
  return {{"name", name}, {"sprite", 3}, {"description", "A clan that talks in its own channel."},
          {"tags", QJsonArray{"Casual"}}, {"frame", 2}, {"status", "Open"}, {"score", 0}, {"iconFrame", 4}};
}
}  // namespace

HttpResult ChatServicesTest::createClan(const Account& leader, const QString& name) {
  return s->fn("/api/groups/create", "CLOUD_FUNCTION_KEY_CREATE_GROUP",
               {{"titlePlayerId", leader.titleId}, {"backendId", leader.backendId}, {"request", clanForm(name)}}, leader);
}

HttpResult ChatServicesTest::joinClan(const Account& who, const QString& name) {
  return s->fn("/api/groups/join", "CLOUD_FUNCTION_KEY_JOIN_GROUP",
               {{"titlePlayerId", who.titleId}, {"backendId", who.backendId}, {"groupName", name}}, who);
}

HttpResult ChatServicesTest::leaveClan(const Account& who, const QString& name) {
  return s->fn("/api/groups/leave", "CLOUD_FUNCTION_KEY_LEAVE_GROUP", {{"titlePlayerId", who.titleId}, {"groupName", name}},
               who);
}

}  // namespace e2e
