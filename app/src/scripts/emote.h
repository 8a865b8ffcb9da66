#pragma once
// Emotes: the player's set of ten for the emote bar.
#include <QList>
#include <QVariant>

namespace emote {

// The bar's ten emotes from the stored emotes.json: absent gives 1 to 10; a shorter list
// is filled up with each slot's own number; a longer one gives its first ten. Entries may
// be numbers or numeric texts; one that is no emote id becomes 1.
QList<int> emoteSet(const QVariant& stored);

}  // namespace emote
