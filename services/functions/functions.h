#pragma once
// The HTTP functions. Each route checks its own access key (x-functions-key, in constant
// time), the session ticket (X-SessionTicket) and, where sent, the player id header
// (X-PlayerId) against the session, and acts only for the session's player.
#include "api.h"
#include "backend.h"
#include "clanDirectory.h"

namespace corvane::services {

class Functions {
 public:
  explicit Functions(Backend& backend) : backend_(backend), directory_(backend.store()) {}
  Reply handle(const Request& request);

 private:
  Reply groups(const Player& p, const QJsonObject& body);
  Reply create(const Player& p, const QJsonObject& body);
  Reply edit(const Player& p, const QJsonObject& body);
  Reply join(const Player& p, const QJsonObject& body);
  Reply leave(const Player& p, const QJsonObject& body);
  Reply remove(const Player& p, const QJsonObject& body);
  Reply promote(const Player& p, const QJsonObject& body);
  Reply deleteAccount(const Player& p, const QJsonObject& body);
  // Checks the form values of a create or edit; fills the details to store, or gives the refusal.
  std::optional<Reply> readClanForm(const QJsonObject& form, const char* tagField, QJsonObject* details);

  Backend& backend_;
  // Every write below that changes a clan's record or members refreshes that clan here.
  ClanDirectory directory_;
};

}  // namespace corvane::services
