/*
 * Wraps libsodium for two kinds of secret. Passwords go through salted Argon2id and are checked
 * against the encoded string, while a random ticket gets a plain SHA-256, so the same ticket
 * always gives the same hash and can be found by it. init() has to succeed before the other
 * functions are used.
 */
#include "crypto.h"

#include <sodium.h>

namespace corvane::services::crypto {

namespace {
constexpr unsigned long long kOpsLimit = 2;
constexpr size_t kMemLimit = 19u * 1024u * 1024u;
}  // namespace

bool init() { return sodium_init() >= 0; }

QString hashPassword(const QString& password) {
  const QByteArray pw = password.toUtf8();
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, pw.constData(), pw.size(), kOpsLimit, kMemLimit, crypto_pwhash_ALG_ARGON2ID13) != 0)
    return {};
  return QString::fromLatin1(out);
}

bool verifyPassword(const QString& encodedHash, const QString& password) {
  const QByteArray h = encodedHash.toLatin1();
  const QByteArray pw = password.toUtf8();
  // hashPassword() returns an empty string when it fails, so such a result matches no password.
  if (h.isEmpty()) return false;
  return crypto_pwhash_str_verify(h.constData(), pw.constData(), pw.size()) == 0;
}

const QString& decoyHash() {
  // Hashed once, on the first call, which pays for a full Argon2id run; the ticket itself is
  // dropped.
  static const QString h = hashPassword(randomTicket());
  return h;
}

QString randomHex(int bytes) {
  QByteArray b(bytes, Qt::Uninitialized);
  randombytes_buf(b.data(), b.size());
  return QString::fromLatin1(b.toHex().toUpper());
}

QString randomTicket() {
  // 32 bytes encode to 44 characters, the last a "=" that is left out, so a ticket has 43.
  QByteArray b(32, Qt::Uninitialized);
  randombytes_buf(b.data(), b.size());
  return QString::fromLatin1(b.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString ticketHash(const QString& ticket) {
  const QByteArray t = ticket.toUtf8();
  unsigned char out[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(out, reinterpret_cast<const unsigned char*>(t.constData()), t.size());
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(out), sizeof out).toHex());
}

bool constantTimeEquals(const QByteArray& a, const QByteArray& b) {
  // Compare digests so that neither the length nor the first differing byte shows in the timing.
  unsigned char da[crypto_hash_sha256_BYTES], db[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(da, reinterpret_cast<const unsigned char*>(a.constData()), a.size());
  crypto_hash_sha256(db, reinterpret_cast<const unsigned char*>(b.constData()), b.size());
  return sodium_memcmp(da, db, sizeof da) == 0;
}

}  // namespace corvane::services::crypto
