#pragma once
// What a handler gets and gives: one HTTP request and its reply, without the transport.
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>
#include <variant>

#include "store.h"

namespace corvane::services {

struct Request {
  QString path;                                  // e.g. "/api/LoginWithEmail"
  QByteArray method = "POST";
  QList<QPair<QByteArray, QByteArray>> headers;  // as received
  QByteArray body;
  QByteArray query;                              // the URL's query, undecoded
  QString peer;                                  // the client's address, empty when not known

  QByteArray header(const QByteArray& name) const {
    for (const auto& [k, v] : headers)
      if (k.compare(name, Qt::CaseInsensitive) == 0) return v;
    return {};
  }
};

struct Reply {
  int status = 200;
  QByteArray contentType = "application/json";
  QByteArray body;

  static Reply json(int status, const QJsonObject& o) {
    return {status, "application/json", QJsonDocument(o).toJson(QJsonDocument::Compact)};
  }
};

// A reply that waits on one read: the statement may run on a read connection away from the
// event loop; `finish` then builds the reply on the loop from its rows.
struct DeferredRead {
  QString sql;
  QVariantList values;
  std::function<Reply(const store::Rows&)> finish;
};
// A reply that waits on work which would hold the event loop (password hashing): `work` runs on
// a worker thread and touches neither the store nor the backend; `finish` then builds the reply
// on the loop from its result, or from nothing when the workers had no room for it. The work
// starts `holdMs` after the request (a login held back after failed ones).
struct DeferredWork {
  std::function<QVariant()> work;
  std::function<Reply(const std::optional<QVariant>&)> finish;
  qint64 holdMs = 0;
};
using Routed = std::variant<Reply, DeferredRead, DeferredWork>;

// Error codes the services send (the app maps some of them by number).
namespace err {
inline constexpr int InvalidRequest = 1000;   // malformed JSON, wrong types, missing fields
inline constexpr int AccountNotFound = 1001;
inline constexpr int AccountBanned = 1002;
inline constexpr int InvalidCredentials = 1003;
inline constexpr int RecoveryEmailUnknown = 1005;
inline constexpr int EmailInUse = 1006;
inline constexpr int InvalidValue = 1008;     // a field breaks its rules
inline constexpr int BodyTooLarge = 1009;
inline constexpr int UnknownRoute = 1010;
inline constexpr int Forbidden = 1011;        // acting for another player, or not a leader
inline constexpr int InvalidFunctionKey = 1012;
inline constexpr int TooManyLoginAttempts = 1020;  // failed logins: wait, or this account or address is held a while
inline constexpr int RecoveryMailTooSoon = 1021;   // one recovery mail a minute per account
inline constexpr int StatisticsNotOneGame = 1022;  // a statistics post holds more than one game can give
inline constexpr int StatisticsTooSoon = 1023;     // a second post before a game could have been played
inline constexpr int NoteSlotTaken = 1024;         // a clan note written into a held slot
inline constexpr int ServerBusy = 1025;            // the password workers have too much queued
inline constexpr int NameNotAvailable = 1058;
inline constexpr int NotAuthenticated = 1074; // missing, unknown or expired session ticket
inline constexpr int AlreadyFriends = 1183;
inline constexpr int NotFriends = 1184;
inline constexpr int GroupNotFound = 1298;
inline constexpr int Internal = 1500;
}  // namespace err

inline Reply errorReply(int httpStatus, int code, const QString& name, const QString& message,
                        const QJsonObject& details = {}) {
  QJsonObject o{{"code", httpStatus}, {"status", "Error"}, {"error", name}, {"errorCode", code},
                {"errorMessage", message}};
  if (!details.isEmpty()) o.insert("errorDetails", details);
  return Reply::json(httpStatus, o);
}

inline Reply okReply(const QJsonObject& data) {
  return Reply::json(200, QJsonObject{{"code", 200}, {"status", "OK"}, {"data", data}});
}

// Largest request body any route takes.
inline constexpr qint64 kMaxBodyBytes = 64 * 1024;

}  // namespace corvane::services
