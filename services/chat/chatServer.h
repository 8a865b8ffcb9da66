#pragma once
// The chat service: channels made on first subscribe, every publish delivered to every
// subscriber, the publisher too, with the sender and the display name stamped from the
// authenticated user. The public channels and the clans' channels keep a history in the
// services' store; other names are relayed live only and forgotten once empty. The rules
// of the channels (clan members only, "Pros Only" from a High Score of 100000, one text per
// 2 seconds, shadow bans, flood and size limits) hold here, whatever the client checked.
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <deque>
#include <memory>

#include "relay/wsRole.h"

namespace corvane::chat {

// The codes of `refused` frames.
namespace code {
inline constexpr int NotSubscribed = 3401;    // a publish on a channel the connection is not subscribed to
inline constexpr int NotAMember = 3402;       // a clan's channel, and the user is not (or no longer) in that clan
inline constexpr int ScoreTooLow = 3403;      // "Pros Only" below the High Score it needs
inline constexpr int BadChannel = 3404;       // not a text, empty or too long
inline constexpr int BadRecord = 3405;        // not a map, or too large
inline constexpr int TooManyChannels = 3406;  // a request naming, or a user holding, too many channels
inline constexpr int TextTooSoon = 3407;      // a second text within 2 seconds
inline constexpr int TooFast = 3408;          // publishes or subscribes beyond the connection's rate
inline constexpr int NotKept = 3409;          // the store could not be read or written: nothing was sent
}  // namespace code

class ChatServer : public relay::WsRole {
  Q_OBJECT
 public:
  static constexpr int kMaxHistory = 100;           // kept per channel, and the most a subscribe gets
  static constexpr int kMaxChannels = 8;            // held by one user at a time, and named by one request
  static constexpr int kMaxChannelBytes = 128;      // UTF-8; clan names are 20 characters at most
  static constexpr int kMaxRecordBytes = 2048;      // a record's CBOR; the app's largest is under 500
  static constexpr qint64 kProsOnlyScore = 100000;  // the High Score "Pros Only" needs
  static constexpr int kTextIntervalMs = 2000;      // one text (any record but a join notice or a like) per user
  static constexpr int kTextLeewayMs = 250;         // how much earlier than its turn a text may arrive (jitter)
  static constexpr double kPublishBurst = 20, kPublishPerSecond = 5;
  static constexpr double kSubscribeBurst = 10, kSubscribePerSecond = 1;
  static constexpr int kStandingMaxAgeMs = 5000;    // a publisher's name and shadow ban are read again after this
  static constexpr int kMembershipCheckMs = 5000;   // clan channels drop those who left their clan within this
  static const QStringList& keptPublicChannels();   // "Global", "Limers", "Pros Only"

  ChatServer(const QString& appId, services::SessionAuthority* authority, services::ChatHistory* history,
             services::ChatDirectory* directory, QObject* parent);
  ~ChatServer() override;
  int channelCount() const { return int(channels_.size()); }

 protected:
  bool servesApp(const QString& appId) const override { return appId == appId_; }
  void onAuthenticated(relay::Peer* peer, const QCborMap& auth) override;
  void onFrame(relay::Peer* peer, const relay::Frame& frame) override;
  void onGone(relay::Peer* peer) override;

 private:
  enum class Kind { Open, Public, ProsOnly, Clan };
  struct KeptMessage {
    QCborMap message;
    qsizetype bytes = 0;
  };
  struct Channel {
    QString key, scope, name;
    Kind kind = Kind::Open;
    QString clanId;
    qint64 clanSince = 0;
    QSet<relay::Peer*> subscribers;
    QList<KeptMessage> history;  // what was delivered, while the channel is live
    int inFlight = 0;                 // publishes waiting for their turn to be delivered
    bool kept() const { return kind != Kind::Open; }
  };
  struct User;
  struct Bucket {
    double tokens = 0;
    qint64 at = -1;  // never used yet: full
    bool take(qint64 nowMs, double burst, double perSecond);
  };
  struct Conn {
    quint64 id = 0;
    User* user = nullptr;
    QSet<QString> channels;  // names, in the peer's scope
    Bucket publishes, subscribes;
  };
  struct User {
    QString id;
    QList<relay::Peer*> peers;
    QHash<QString, int> held;  // channel key -> this user's connections on it
    qint64 nextText = 0;       // when the next text is due
    std::optional<services::ChatStanding> standing;
    qint64 standingAt = -1;
  };
  struct Outgoing {
    Channel* channel = nullptr;
    QCborMap message;
    qsizetype bytes = 0;  // of the message's CBOR
    quint64 from = 0;
    QString fromUser;
    bool store = false;
    bool shadow = false;
  };
  struct Batch {
    QList<Outgoing> items;
    bool settled = false;
    bool stored = true;
  };

  static Conn* connOf(relay::Peer* p) { return static_cast<Conn*>(p->roleData); }
  static QString keyOf(const QString& scope, const QString& channel) { return scope + QChar(0x1e) + channel; }
  static bool validChannel(const QString& name);
  static QStringList distinctNames(const QCborValue& list);

  void subscribe(relay::Peer* peer, const QCborMap& body);
  void unsubscribe(relay::Peer* peer, const QCborMap& body);
  void publish(relay::Peer* peer, const QCborMap& body);
  // 0 and the channel joined, or the refusal's code. The user's standing is read once per request.
  int admit(relay::Peer* peer, const QString& name, Channel** joined, bool* standingRead);
  void leave(relay::Peer* peer, const QString& name);
  // Takes the peer off the channel, which stays even when empty.
  void detach(relay::Peer* peer, Channel* ch);
  void forgetIfIdle(Channel* ch);
  // The channel's rules changed under it (a clan made or gone under its name).
  void reclassify(Channel* ch, Kind kind, const std::optional<services::ClanOfChannel>& clan);
  void loadHistory(Channel* ch);
  void sendHistory(relay::Peer* peer, Channel* ch, int count);
  void sendRefused(relay::Peer* peer, const QString& op, const QString& channel, int code, const QString& message);
  const std::optional<services::ChatStanding>& standingOf(User* user, int maxAgeMs);
  void checkMembership();

  void flush();
  void settle(const std::shared_ptr<Batch>& batch, bool stored);
  void deliverSettled();
  void deliver(Channel* ch, const QList<const Outgoing*>& items);
  // `msgs` frames of the channel holding the messages in order, each within the frame limit.
  static QList<QByteArray> msgsFrames(const QString& channel, const QList<KeptMessage>& messages);

  QString appId_;
  services::ChatHistory* history_;
  services::ChatDirectory* directory_;
  QHash<QString, Channel*> channels_;  // scope + channel -> channel
  QHash<QString, User*> users_;        // user id -> user, while connected or a text is due
  QHash<quint64, relay::Peer*> conns_;
  quint64 nextConn_ = 1;
  std::shared_ptr<Batch> open_;               // this loop turn's publishes
  std::deque<std::shared_ptr<Batch>> queue_;  // delivered strictly in this order
  QTimer membership_;
};

}  // namespace corvane::chat
