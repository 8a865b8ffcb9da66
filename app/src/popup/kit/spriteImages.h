#pragma once
// Frames of the sprite sheets as images of their own, for QML as
// "image://sprite/<sheet>/<frame>" (for example "image://sprite/avatars/17").
// Cutting a frame with sourceClipRect decodes the whole sheet for every distinct frame on
// the GUI thread (the avatar sheet alone is 3840 x 3072); here each sheet is decoded once,
// on the image loader's thread, and kept while it is in use.
#include <QImage>
#include <QQuickImageProvider>
#include <QString>
#include <QStringList>
#include <QVariant>

class QQmlEngine;

namespace popupKit {

class SpriteImageProvider : public QQuickImageProvider {
 public:
  SpriteImageProvider();
  // `id` is "<sheet>/<frame>"; a frame that is not a whole number within the sheet shows
  // frame 1. A requested size scales the frame (one side 0 keeps its aspect).
  QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

// Adds the "sprite" image provider to an engine that has none yet.
void installSpriteImages(QQmlEngine* engine);

// Frame `number` of `sheet` ("sprites/avatars"), cut from the decoded sheet; a null image
// when the sheet or its frame table is missing. Safe from any thread.
QImage sheetImage(const QString& sheet, const QVariant& number);

// The frame number to show for a value read from outside: 1 for anything that is not a
// whole number from 1 to the sheet's frame count.
int clampFrame(const QString& sheet, const QVariant& number);
// The same for a numbered choice without a sheet (a gradient 1..6, a player frame 1..3):
// the value as a whole number (or its decimal text) from 1 to `count`, else 1.
int clampIndex(const QVariant& number, int count);

// Decodes the named sheets ahead of need on a worker thread, so that the first frame cut
// from them later costs no decoding.
void preloadSheets(const QStringList& sheets);

}  // namespace popupKit
