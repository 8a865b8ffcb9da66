/*
 * Turns CBOR bytes into a frame with its kind pulled out, and a kind with its body back into
 * bytes, refusing bad input with a reason instead of a partial frame.
 */
#include "relay/wire.h"

#include <QCborStreamReader>
#include <QCborValue>

namespace corvane::relay {

std::optional<Frame> decodeFrame(const QByteArray& bytes, DecodeError* error) {
  auto fail = [&](DecodeError e) -> std::optional<Frame> {
    if (error) *error = e;
    return std::nullopt;
  };
  // Size is checked before any parsing, so an oversized message costs no decoding.
  if (bytes.size() > kMaxFrameBytes) return fail(DecodeError::Oversize);
  if (bytes.isEmpty()) return fail(DecodeError::Malformed);
  QCborStreamReader reader(bytes);
  const QCborValue value = QCborValue::fromCbor(reader);
  if (reader.lastError() != QCborError::NoError) return fail(DecodeError::Malformed);
  // Exactly one item: trailing bytes mean the sender framed something else.
  if (reader.currentOffset() != bytes.size()) return fail(DecodeError::Malformed);
  if (!value.isMap()) return fail(DecodeError::NotAMap);
  Frame frame;
  frame.body = value.toMap();
  const QCborValue kind = frame.body.value(QStringLiteral("t"));
  if (!kind.isString() || kind.toString().isEmpty()) return fail(DecodeError::NoKind);
  frame.kind = kind.toString();
  if (error) *error = DecodeError::None;
  return frame;
}

QByteArray encodeFrame(const QString& kind, QCborMap body) {
  // Replaces a "t" already in the body, so the kind argument wins; the caller's map stays as it
  // was.
  body.insert(QStringLiteral("t"), kind);
  return body.toCborValue().toCbor();
}

}  // namespace corvane::relay
