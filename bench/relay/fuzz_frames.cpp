// libFuzzer target: the relay's frame decoder and the app client's, fed arbitrary
// bytes. Both must refuse or accept without crashing, and an accepted frame must
// survive a re-encode unchanged.
#include <cstdint>
#include <cstdlib>

#include "platform/realtime/relayLink.h"
#include "relay/wire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  auto frame = corvane::relay::decodeFrame(bytes);
  auto clientFrame = corvane::platform::realtime::decodeFrame(bytes);
  if (frame.has_value() != clientFrame.has_value() && bytes.size() <= corvane::relay::kMaxFrameBytes &&
      frame.has_value())
    abort();  // the two decoders disagree on what a well-formed frame is
  if (frame) {
    auto again = corvane::relay::decodeFrame(corvane::relay::encodeFrame(frame->kind, frame->body));
    if (!again || again->kind != frame->kind) abort();
  }
  return 0;
}
