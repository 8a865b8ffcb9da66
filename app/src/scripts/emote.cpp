/*
 * Turns a stored list into exactly ten emotes; with three stored entries, slots 4 to 10 receive 4
 * to 10.
 */
#include "src/scripts/emote.h"

#include "src/scenes/game.h"

namespace emote {

QList<int> emoteSet(const QVariant& stored) {
  QList<int> out;
  for (const QVariant& v : stored.toList()) {
    if (out.size() == 10) break;
    out << corvane::validEmote(v);
  }
  for (int slot = int(out.size()) + 1; slot <= 10; ++slot) out << slot;
  return out;
}

}  // namespace emote
