#pragma once
#include <QByteArray>
#include <QString>

namespace corvane::services::crypto {

bool init();
// argon2id, 19 MiB and 2 passes (OWASP's minimum); the encoded string carries salt and cost.
QString hashPassword(const QString& password);
bool verifyPassword(const QString& encodedHash, const QString& password);
// A hash of no one's password, with the same cost: an unknown e-mail's login checks against it,
// so it takes as long as a known one's.
const QString& decoyHash();
// `bytes` random bytes as upper-case hex.
QString randomHex(int bytes);
// 256 random bits, URL-safe base64 without padding.
QString randomTicket();
// Hex SHA-256, for looking tickets up without storing them.
QString ticketHash(const QString& ticket);
bool constantTimeEquals(const QByteArray& a, const QByteArray& b);

}  // namespace corvane::services::crypto
