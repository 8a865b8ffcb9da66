#pragma once
// The chat service: public channels made on first subscribe, a kept history per
// channel in the services' store, and every publish delivered to every subscriber,
// the publisher too, with the sender stamped from the authenticated user.
#include <QSet>

#include "relay/wsRole.h"

namespace corvane::chat {

class ChatServer : public relay::WsRole {
  Q_OBJECT
 public:
  static constexpr int kMaxHistory = 100;
  ChatServer(const QString& appId, services::SessionAuthority* authority,
             services::ChatHistory* history, QObject* parent);

 protected:
  bool servesApp(const QString& appId) const override { return appId == appId_; }
  void onAuthenticated(relay::Peer* peer, const QCborMap& auth) override;
  void onFrame(relay::Peer* peer, const relay::Frame& frame) override;
  void onGone(relay::Peer* peer) override;

 private:
  void subscribe(relay::Peer* peer, const QCborMap& body);
  void unsubscribe(relay::Peer* peer, const QCborMap& body);
  void publish(relay::Peer* peer, const QCborMap& body);
  static bool validChannel(const QCborValue& v);

  QString appId_;
  services::ChatHistory* history_;
  QHash<QString, QSet<relay::Peer*>> channels_;  // scope + channel -> subscribers
};

}  // namespace corvane::chat
