#pragma once
// Frames between the relay's roles and their clients: one CBOR map per binary
// WebSocket message, its kind under "t".
#include <QByteArray>
#include <QCborMap>
#include <QString>
#include <optional>

namespace corvane::relay {

inline constexpr qsizetype kMaxFrameBytes = 64 * 1024;
// What a client may put into the relay, far above what the app sends and far below what
// would make a frame too large for any client.
inline constexpr int kMaxVersionChars = 32;
inline constexpr int kMaxUserIdChars = 128;

enum class DecodeError { None, Oversize, Malformed, NotAMap, NoKind };

struct Frame {
  QString kind;
  QCborMap body;
};

// Refuses anything but exactly one well-formed CBOR map with a text kind, within the size limit.
std::optional<Frame> decodeFrame(const QByteArray& bytes, DecodeError* error = nullptr);
QByteArray encodeFrame(const QString& kind, QCborMap body = {});

// Codes the relay sends in "res" and "err" frames.
namespace code {
inline constexpr int Ok = 0;
inline constexpr int RoomNotFound = 3201;
inline constexpr int RoomFull = 3202;
inline constexpr int RoomClosed = 3203;
inline constexpr int AlreadyInRoom = 3204;
inline constexpr int RejoinRefused = 3205;
inline constexpr int WrongPassword = 3206;
inline constexpr int BadRequest = 3207;
inline constexpr int RoomExists = 3208;
inline constexpr int ScoreTooLow = 3209;
inline constexpr int TooManyEvents = 3210;
inline constexpr int NotMaster = 3211;
inline constexpr int TooLarge = 3212;
inline constexpr int TooManyConnections = 3213;
inline constexpr int TooManyRooms = 3214;
inline constexpr int TooManyWrongPasswords = 3215;
inline constexpr int TooManyRequests = 3216;
inline constexpr int AuthFailed = 3301;
inline constexpr int WrongApp = 3302;
inline constexpr int UnknownRegion = 3303;
inline constexpr int TakenOver = 3304;
inline constexpr int Timeout = 3305;
inline constexpr int ProtocolError = 3306;
inline constexpr int AccountBanned = 3307;
inline constexpr int SessionEnded = 3308;
inline constexpr int BadUserId = 1101;
}  // namespace code

}  // namespace corvane::relay
