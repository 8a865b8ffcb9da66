/*
 * Parses and builds WebSocket frames and answers the opening handshake, working on byte buffers
 * alone. The functions keep no state between calls: the caller holds partial input and calls again
 * with more. A parsed header gives the mask and length that unmasking the payload then needs.
 * Building a masked frame runs the same XOR, and a close frame is an ordinary frame with a code
 * and reason as payload.
 */
#include "relay/wsCodec.h"

#include <QCryptographicHash>
#include <QList>
#include <cstring>

namespace corvane::relay::ws {

// Writes the header out only on Done. NeedMore consumes nothing, so the caller retries from the
// same first byte; the payload itself need not have arrived.
Parse parseHeader(const char* data, qsizetype size, Header* out) {
  if (size < 2) return Parse::NeedMore;
  const auto* b = reinterpret_cast<const quint8*>(data);
  Header h;
  h.fin = b[0] & 0x80;
  if (b[0] & 0x70) return Parse::Bad;  // no extension was agreed
  h.opcode = b[0] & 0x0f;
  const bool control = h.opcode & 0x8;
  if (h.opcode != Continuation && h.opcode != Text && h.opcode != Binary && h.opcode != Close &&
      h.opcode != Ping && h.opcode != Pong)
    return Parse::Bad;
  h.masked = b[1] & 0x80;
  quint64 len = b[1] & 0x7f;
  int at = 2;
  if (len == 126) {
    if (size < 4) return Parse::NeedMore;
    // Big-endian: bytes 0x01 0x2c give 300. A value under 126 would have fitted the 7-bit form and
    // is refused.
    len = (quint64(b[2]) << 8) | b[3];
    if (len < 126) return Parse::Bad;
    at = 4;
  } else if (len == 127) {
    if (size < 10) return Parse::NeedMore;
    len = 0;
    for (int i = 2; i < 10; ++i) len = (len << 8) | b[i];
    // A set top bit is refused too, so the length still fits a signed 64-bit size.
    if (len <= 0xffff || (len >> 63)) return Parse::Bad;
    at = 10;
  }
  if (control && (!h.fin || len > 125)) return Parse::Bad;
  if (h.masked) {
    if (size < at + 4) return Parse::NeedMore;
    std::memcpy(h.mask, b + at, 4);
    at += 4;
  }
  h.length = len;
  h.headerBytes = at;
  *out = h;
  return Parse::Done;
}

// XOR undoes itself, so the same call masks and unmasks. With offset 6, the first two bytes take
// mask[2] and mask[3], and whole words start at the third.
void unmask(char* payload, qsizetype size, const quint8 mask[4], quint64 offset) {
  auto* p = reinterpret_cast<quint8*>(payload);
  qsizetype i = 0;
  // Whole words once the mask is lined up with them.
  while (i < size && ((offset + quint64(i)) & 3)) {
    p[i] ^= mask[(offset + quint64(i)) & 3];
    ++i;
  }
  quint32 word;
  // Mask and data are both copied in memory order, so the word XOR gives the same bytes on either
  // endianness.
  std::memcpy(&word, mask, 4);
  for (; i + 4 <= size; i += 4) {
    quint32 v;
    std::memcpy(&v, p + i, 4);
    v ^= word;
    std::memcpy(p + i, &v, 4);
  }
  for (; i < size; ++i) p[i] ^= mask[(offset + quint64(i)) & 3];
}

QByteArray frame(quint8 opcode, const QByteArray& payload, const quint8* mask) {
  const quint64 len = quint64(payload.size());
  QByteArray out;
  // The longest header is 14 bytes: 2 fixed, 8 of extended length and 4 of mask.
  out.reserve(payload.size() + 14);
  out.append(char(0x80 | opcode));
  const char maskBit = mask ? char(0x80) : char(0);
  if (len < 126) {
    out.append(char(maskBit | char(len)));
  } else if (len <= 0xffff) {
    out.append(char(maskBit | 126));
    out.append(char(len >> 8));
    out.append(char(len & 0xff));
  } else {
    out.append(char(maskBit | 127));
    for (int shift = 56; shift >= 0; shift -= 8) out.append(char((len >> shift) & 0xff));
  }
  if (!mask) return out.append(payload);
  out.append(reinterpret_cast<const char*>(mask), 4);
  const qsizetype at = out.size();
  out.append(payload);
  // Masks the copy inside the output, leaving the caller's payload unchanged.
  unmask(out.data() + at, payload.size(), mask);
  return out;
}

QByteArray closeFrame(quint16 code, const QString& reason, const quint8* mask) {
  QByteArray payload;
  payload.append(char(code >> 8));
  payload.append(char(code & 0xff));
  // A control frame carries at most 125 bytes; the reason is cut on a character boundary.
  QByteArray text = reason.toUtf8();
  if (text.size() > 123) {
    // Looks at the first byte to be dropped. If a three-byte character fills bytes 122 to 124,
    // byte 123 is a continuation, so the cut moves back to 122 and drops it whole.
    qsizetype cut = 123;
    while (cut > 0 && (quint8(text[cut]) & 0xc0) == 0x80) --cut;
    text.truncate(cut);
  }
  payload.append(text);
  return frame(Close, payload, mask);
}

// Hashes the key as the Base64 text that was sent, not its decoded bytes.
QByteArray acceptKey(const QByteArray& key) {
  return QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1).toBase64();
}

namespace {
// Matches one whole entry of a comma-separated list: "keep-alive, Upgrade" contains "upgrade".
bool hasToken(const QByteArray& value, const QByteArray& token) {
  for (const QByteArray& part : value.split(','))
    if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0) return true;
  return false;
}
}  // namespace

bool answerHandshake(const QByteArray& request, QByteArray* response) {
  const QList<QByteArray> lines = request.split('\n');
  const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
  QByteArray key, version, upgrade, connection;
  for (int i = 1; i < lines.size(); ++i) {
    // Trimming also takes off the carriage return left by splitting at the newline. A repeated
    // header keeps its last value.
    const QByteArray line = lines[i].trimmed();
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0) continue;
    const QByteArray name = line.left(colon).trimmed().toLower();
    const QByteArray value = line.mid(colon + 1).trimmed();
    if (name == "sec-websocket-key") key = value;
    else if (name == "sec-websocket-version") version = value;
    else if (name == "upgrade") upgrade = value;
    else if (name == "connection") connection = value;
  }
  const bool ok = start.size() == 3 && start[0] == "GET" && start[2].startsWith("HTTP/1.1") &&
                  hasToken(upgrade, "websocket") && hasToken(connection, "upgrade") &&
                  QByteArray::fromBase64(key).size() == 16;
  // Reached only when the rest of the request is in order; otherwise a wrong version gets the
  // plain 400.
  if (ok && version != "13") {
    *response = "HTTP/1.1 426 Upgrade Required\r\nSec-WebSocket-Version: 13\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    return false;
  }
  if (!ok) {
    *response = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    return false;
  }
  *response = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " +
              acceptKey(key) + "\r\n\r\n";
  return true;
}

}  // namespace corvane::relay::ws
