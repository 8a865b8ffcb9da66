// The relay's frame decoder, and how the relay treats a connection that sends bad
// frames or nothing at all: that connection alone is cut.
#include <gtest/gtest.h>

#include <QCborArray>
#include <QCborValue>
#include <QTcpSocket>
#include <QWebSocket>

#include "relay/wire.h"
#include "relayKit.h"

using namespace corvane;
using namespace corvane::testkit;
using relay::DecodeError;
namespace rt = corvane::platform::realtime;

namespace {

// Serialises a bare CBOR value without going through encodeFrame, so the tests can build arrays,
// plain text and maps whose kind is missing or wrong.
QByteArray cbor(const QCborValue& v) { return v.toCbor(); }

// Runs decodeFrame over a table of refused inputs and checks the exact error for each, then
// decodes one good frame. Structure, top-level type, kind and size each have their own error
// value, so a row fails if the decoder refuses the input for a different reason than the one
// expected.
TEST(FrameDecoder, RefusesAnythingButOneMapWithAKind) {
  QCborMap good;
  good.insert(QStringLiteral("t"), QStringLiteral("ev"));
  good.insert(QStringLiteral("code"), 110);
  QCborMap noKind;
  noKind.insert(QStringLiteral("code"), 1);
  QCborMap numericKind;
  // The key is present but holds an integer. The decoder must report this as NoKind, the same as
  // an absent key or an empty string.
  numericKind.insert(QStringLiteral("t"), 5);
  QCborMap emptyKind;
  emptyKind.insert(QStringLiteral("t"), QString());
  const QByteArray goodBytes = cbor(good);
  QByteArray huge = cbor(good);
  {
    QCborMap m = good;
    // The padding alone is kMaxFrameBytes characters, one byte each once encoded, so the map is
    // over the limit whatever the headers add. It is still well formed and has a valid kind, which
    // leaves size as the only ground for refusal.
    m.insert(QStringLiteral("pad"), QString(relay::kMaxFrameBytes, QChar('x')));
    huge = cbor(m);
  }
  struct Case {
    const char* label;
    QByteArray bytes;
    DecodeError expected;
  };
  // The byte rows are worked from the CBOR encoding. The number 110 takes two bytes, 0x18 0x6e, so
  // cutting two bytes leaves the key "code" with no value. The trailing 0x01 is a valid integer by
  // itself and is refused only because it follows a complete map. In 0x1c the low five bits are
  // 28, a reserved length code. 0xa5 announces five pairs, but the data ends after the first key.
  const Case cases[] = {
      {"empty", QByteArray(), DecodeError::Malformed},
      {"truncated", goodBytes.left(goodBytes.size() - 2), DecodeError::Malformed},
      {"trailing bytes", goodBytes + QByteArray("\x01", 1), DecodeError::Malformed},
      {"two frames in one message", goodBytes + goodBytes, DecodeError::Malformed},
      {"reserved additional info", QByteArray("\x1c", 1), DecodeError::Malformed},
      {"map claiming more pairs than it has", QByteArray("\xa5\x61t", 3), DecodeError::Malformed},
      {"array", cbor(QCborArray{1, 2}), DecodeError::NotAMap},
      {"text", cbor(QStringLiteral("ev")), DecodeError::NotAMap},
      {"no kind", cbor(noKind), DecodeError::NoKind},
      {"numeric kind", cbor(numericKind), DecodeError::NoKind},
      {"empty kind", cbor(emptyKind), DecodeError::NoKind},
      {"oversize", huge, DecodeError::Oversize},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Starts at None, so the check below passes only if decodeFrame writes the error itself.
    DecodeError e = DecodeError::None;
    EXPECT_FALSE(relay::decodeFrame(c.bytes, &e).has_value());
    EXPECT_EQ(e, c.expected);
  }
  // Starts at a stale error on purpose: a successful decode has to reset it to None, not merely
  // leave it alone.
  DecodeError e = DecodeError::Oversize;
  auto frame = relay::decodeFrame(goodBytes, &e);
  ASSERT_TRUE(frame.has_value());
  EXPECT_EQ(e, DecodeError::None);
  EXPECT_EQ(frame->kind, "ev");
  EXPECT_EQ(frame->body.value(QStringLiteral("code")).toInteger(), 110);
}

// Encodes and decodes a body holding a bool, a string, an integer and a nested list with an empty
// array inside. No error pointer is passed here, as that argument is optional.
TEST(FrameDecoder, EncodedFramesDecodeToTheSameValues) {
  QCborMap body;
  body.insert(QStringLiteral("flag"), false);
  body.insert(QStringLiteral("sign"), QStringLiteral("12"));
  body.insert(QStringLiteral("n"), 12);
  body.insert(QStringLiteral("list"), QCborArray{3, QStringLiteral("a"), QCborArray{}});
  auto frame = relay::decodeFrame(relay::encodeFrame(QStringLiteral("ev"), body));
  ASSERT_TRUE(frame.has_value());
  // The decoded body keeps the kind under "t", so the expected map needs it too before the two are
  // compared.
  body.insert(QStringLiteral("t"), QStringLiteral("ev"));
  EXPECT_EQ(frame->body, body);
  // "12" and 12 look alike when printed; these two checks make sure that text stays text and a
  // number stays a number.
  EXPECT_TRUE(frame->body.value(QStringLiteral("sign")).isString());
  EXPECT_TRUE(frame->body.value(QStringLiteral("n")).isInteger());
}

// Gives each test a relay of its own, started in SetUp. If the start fails, the fatal assertion
// there keeps the test body from running.
class RelayRobustness : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(relay.start()); }
  RelayHarness relay;
};

// Alice sits in a room while other connections misbehave one after another. Her room must outlive
// every one of those closures and still carry an event.
TEST_F(RelayRobustness, ABadFrameClosesThatConnectionAloneAndTheRoomCarriesOn) {
  auto alice = relay.roomClient(QStringLiteral("alice"));
  ASSERT_TRUE(relay.toLobby(*alice));
  bool joined = false;
  QList<int> events;
  alice->onRoomJoined = [&](bool) { joined = true; };
  alice->onEvent = [&](int code, const QVariantMap&, int) { events.append(code); };
  alice->createRoom();
  ASSERT_TRUE(spinUntil([&] { return joined; }));
  const QList<std::pair<const char*, QByteArray>> bad = {
      {"garbage", QByteArray("\xff\x00\x13", 3)},
      {"not a map", cbor(QCborArray{1})},
      {"out of place: a second auth", relay::encodeFrame(QStringLiteral("auth"), {})},
      {"out of place: an event before any room", relay::encodeFrame(QStringLiteral("ev"), {})},
      {"unknown kind", relay::encodeFrame(QStringLiteral("shout"), {})},
      {"oversize", QByteArray(relay::kMaxFrameBytes + 10, '\xa0')},
  };
  for (const auto& [label, bytes] : bad) {
    SCOPED_TRACE(label);
    // Each bad message gets a new connection, since the previous one has been closed. Waiting for
    // authentication first ties the closure to the message and not to a refused login.
    RawClient bob(relay.server->roomServerPort(), QStringLiteral("bob"), relay.ticketOf(QStringLiteral("bob")));
    ASSERT_TRUE(spinUntil([&] { return bob.authenticated(); }));
    bob.socket.sendBinaryMessage(bytes);
    ASSERT_TRUE(spinUntil([&] { return bob.closed; }));
  }
  {
    RawClient text(relay.server->roomServerPort(), QStringLiteral("bob"), relay.ticketOf(QStringLiteral("bob")));
    ASSERT_TRUE(spinUntil([&] { return text.authenticated(); }));
    // Sends a text message instead of a binary one; the connection must be closed for this as
    // well.
    text.socket.sendTextMessage(QStringLiteral("{\"t\":\"ev\"}"));
    ASSERT_TRUE(spinUntil([&] { return text.closed; }));
  }
  EXPECT_TRUE(alice->isInRoom());
  alice->sendEvent(113, {{"ok", true}});
  // Alice is alone in her room, so the single event counted here is the 113 she has just sent,
  // arriving at her own handler.
  ASSERT_TRUE(spinUntil([&] { return events.size() == 1; }));
  EXPECT_EQ(events.first(), 113);
}

TEST_F(RelayRobustness, ASilentConnectionIsDroppedAndAnUnauthenticatedOneNeverGetsIn) {
  // Short limits, set before any connection opens, so that the drops come while the test is
  // waiting for them.
  relay.server->setKeepalive(100, 300);
  QTcpSocket silent;  // opens TCP and never even completes the WebSocket handshake
  bool silentClosed = false;
  QObject::connect(&silent, &QTcpSocket::disconnected, [&] { silentClosed = true; });
  silent.connectToHost(QHostAddress::LocalHost, relay.server->matchmakingPort());
  ASSERT_TRUE(spinUntil([&] { return silent.state() == QAbstractSocket::ConnectedState; }));

  RawClient mute(relay.server->matchmakingPort(), QStringLiteral("carol"), QStringLiteral("wrong"));
  ASSERT_TRUE(spinUntil([&] { return mute.closed; }));
  // A wrong ticket is answered with exactly one frame, of kind "err", and then the connection
  // closes.
  ASSERT_EQ(mute.frames.size(), 1);
  EXPECT_EQ(mute.frames.first().kind, "err");

  // Handshaken but mute: no frames and no answer to pings after the auth.
  QWebSocket handshakeOnly;
  bool hsClosed = false;
  QObject::connect(&handshakeOnly, &QWebSocket::disconnected, [&] { hsClosed = true; });
  // This one goes to the room server port while the silent socket uses the matchmaking port, so
  // both listeners are checked for dropping idle peers.
  handshakeOnly.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(relay.server->roomServerPort())));
  ASSERT_TRUE(spinUntil([&] { return hsClosed; }));  // no auth frame within the drop time
  // The silent socket has been open since before the other two checks and may already be gone by
  // now. The flag set by its disconnected handler remembers that, so a late look still succeeds.
  ASSERT_TRUE(spinUntil([&] { return silentClosed || silent.state() != QAbstractSocket::ConnectedState; }));
}

}  // namespace
