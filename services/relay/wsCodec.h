#pragma once
// The WebSocket wire (RFC 6455) as the relay speaks it: the opening handshake and the
// frame headers, without any socket. Frames from clients are masked; the relay's are not.
#include <QByteArray>
#include <QString>

namespace corvane::relay::ws {

enum Opcode : quint8 { Continuation = 0x0, Text = 0x1, Binary = 0x2, Close = 0x8, Ping = 0x9, Pong = 0xA };

// Close codes the relay uses.
inline constexpr quint16 kCloseNormal = 1000;
inline constexpr quint16 kCloseProtocolError = 1002;
inline constexpr quint16 kClosePolicyViolated = 1008;

struct Header {
  bool fin = false;
  quint8 opcode = 0;
  bool masked = false;
  quint8 mask[4] = {0, 0, 0, 0};
  quint64 length = 0;   // of the payload
  int headerBytes = 0;  // of the header, mask included
};

enum class Parse { Done, NeedMore, Bad };

// Reads one frame header from `data`. Bad: reserved bits set, an unknown opcode, a
// control frame that is fragmented or longer than 125 bytes, or a length not in its
// shortest form's range.
Parse parseHeader(const char* data, qsizetype size, Header* out);

// Removes the client's mask from `size` bytes of payload that start `offset` bytes into it.
void unmask(char* payload, qsizetype size, const quint8 mask[4], quint64 offset = 0);

// A whole unmasked frame (the server's side), or a masked one when `mask` is given.
QByteArray frame(quint8 opcode, const QByteArray& payload, const quint8* mask = nullptr);
QByteArray closeFrame(quint16 code, const QString& reason, const quint8* mask = nullptr);

// The opening handshake. `request` holds the client's request up to and including the
// empty line. On success `response` is the 101 answer; otherwise it is an HTTP error.
bool answerHandshake(const QByteArray& request, QByteArray* response);
// Sec-WebSocket-Accept for a client's key.
QByteArray acceptKey(const QByteArray& key);

}  // namespace corvane::relay::ws
