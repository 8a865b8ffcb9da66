#pragma once
// One WebSocket connection to a role of the relay, as the app's clients use it: it
// authenticates with its first frame, keeps itself alive with pings, and queues what
// happens on it so that the owning client handles it only inside its service step.
#include <QCborMap>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

namespace corvane::platform::realtime {

inline constexpr qsizetype kMaxFrameBytes = 64 * 1024;

// Exactly one CBOR map with a text kind under "t", or nothing.
std::optional<QCborMap> decodeFrame(const QByteArray& bytes);
QByteArray encodeFrame(const QString& kind, QCborMap body);

class RelayLink : public QObject {
  Q_OBJECT
 public:
  enum class Happening { Opened, Frame, Closed, ConnectFailed, TimedOut };
  struct Item {
    Happening what;
    QCborMap frame;   // Frame
    QString message;  // Closed, ConnectFailed: what the socket or the server said
  };

  RelayLink(const QUrl& url, QCborMap auth, QObject* parent);
  // What every connection presents first: the application, its version, the user and the
  // user's session ticket, and the region.
  static QCborMap authRecord(const QString& appId, const QString& appVersion, const QString& userId,
                             const QString& ticket, const QString& region);
  // Shuts the link down, clears the holder's pointer and deletes it once the loop turns.
  static void release(QPointer<RelayLink>& link);
  ~RelayLink() override;
  void send(const QString& kind, QCborMap body = {});
  // Ends the connection from our side; nothing more is queued.
  void shutdown();
  bool take(Item* item);
  bool isOpen() const { return open_; }
  static void setTimeouts(int pingMs, int silentMs);

 private:
  void tick();
  void push(Happening what, QCborMap frame = {}, QString message = {});

  QWebSocket socket_;
  QCborMap auth_;
  QQueue<Item> queue_;
  QTimer keepalive_;
  QElapsedTimer heard_;
  QElapsedTimer pinged_;
  bool open_ = false;
  bool ended_ = false;
  QString serverReason_;
};

}  // namespace corvane::platform::realtime
