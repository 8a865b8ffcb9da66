#pragma once
// What the home feed draws, read off the screen: its bubbles, their texts and hearts, and
// its lines. Shared by the home UI tests and the feed's end-to-end tests.
#include <QList>
#include <QQuickItem>
#include <QStringList>

#include "quickHarness.h"

namespace feedReading {

// The feed's drawn text bubbles, top to bottom.
QList<QQuickItem*> drawnBubbles(QQuickItem* feed);
// Their texts as "<name>: <text>", with "me " in front of the player's own.
QStringList drawnTexts(corvane::testing::QuickHarness& h, QQuickItem* feed);
// The drawn lines in the chat's system colour (system lines and join notices), top to bottom.
QStringList drawnLines(QQuickItem* feed);
// A bubble's heart: "hidden", or "<frame>@<opacity>".
QString heartOf(corvane::testing::QuickHarness& h, QQuickItem* bubble);

}  // namespace feedReading
