/*
 * Serves single frames of sprite sheets as images. A request id is split into sheet and frame, the
 * frame is checked against the sheet's frame table, and its rectangle is copied out of a decoded
 * sheet held in one process-wide cache. A mutex guards that cache, because the image loader and
 * the pool jobs that preload sheets may both reach it. Preloading is optional, since a sheet not
 * yet held is decoded on request.
 */
#include "src/popup/kit/spriteImages.h"

#include <QImageReader>
#include <QMutex>
#include <QQmlEngine>
#include <QThreadPool>
#include <list>
#include <utility>

#include "src/popup/kit/popupKit.h"

namespace popupKit {
namespace {

// Decoded sheets, the most recently used first, within a budget: the avatar and card
// sheets together fit, so a table never decodes twice.
constexpr qsizetype kBudgetBytes = qsizetype(80) * 1024 * 1024;

struct Decoded {
  QString sheet;
  QImage image;
};

class SheetCache {
 public:
  // Never destroyed: a decode may still run on the loader's thread when the app exits.
  static SheetCache& instance() {
    static SheetCache* c = new SheetCache;
    return *c;
  }

  // The decoded sheet; decoding holds the lock, so a second caller waits for the first
  // decode instead of doing it again.
  QImage sheet(const QString& name) {
    QMutexLocker hold(&lock_);
    for (auto it = used_.begin(); it != used_.end(); ++it) {
      if (it->sheet != name) continue;
      // Relinks the node at the front without copying it; eviction spares the front, so a sheet in
      // use stays.
      used_.splice(used_.begin(), used_, it);
      return used_.front().image;
    }
    QImageReader reader(QStringLiteral(":/") + name + QStringLiteral(".png"));
    QImage image = reader.read();
    if (image.isNull()) {
      qWarning("sprite sheet %s: %s", qPrintable(name), qPrintable(reader.errorString()));
      return {};
    }
    // Four bytes a pixel from here on, so a 3840 x 3072 sheet counts as 45 MiB of the 80 MiB
    // budget.
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    used_.push_front({name, image});
    qsizetype total = 0;
    for (auto it = used_.begin(); it != used_.end();) {
      total += it->image.sizeInBytes();
      // Dropped sheets stay in the total: with 45, 45 and 10 MiB, newest first, the second and
      // third both go. The front one stays even if it alone exceeds the budget, as it was just
      // asked for.
      if (total > kBudgetBytes && it != used_.begin())
        it = used_.erase(it);
      else
        ++it;
    }
    return image;
  }

 private:
  QMutex lock_;
  std::list<Decoded> used_;
};

// Makes "avatars" and "sprites/avatars" one cache key. A full path passes unchanged, so applying
// this twice does no harm.
QString sheetPath(const QString& sheet) {
  return sheet.startsWith(QLatin1String("sprites/")) ? sheet : QStringLiteral("sprites/") + sheet;
}

}  // namespace

int clampIndex(const QVariant& number, int count) {
  bool ok = false;
  const double d = number.toDouble(&ok);
  // With a count of 48, "17" gives 17, while 2.5, 0, 49 and "abc" give 1.
  if (!ok || number.typeId() == QMetaType::Bool || d != double(qint64(d)) || d < 1 || d > count) return 1;
  return int(d);
}

int clampFrame(const QString& sheet, const QVariant& number) {
  const QString path = sheetPath(sheet);
  const int n = clampIndex(number, sheetFrameCount(path));
  return sheetFrame(path, n).isNull() ? 1 : n;
}

QImage sheetImage(const QString& sheet, const QVariant& number) {
  const QString path = sheetPath(sheet);
  const QRectF rect = sheetFrame(path, clampFrame(path, number));
  if (rect.isNull()) return {};
  const QImage whole = SheetCache::instance().sheet(path);
  if (whole.isNull()) return {};
  // A deep copy, so a small frame does not hold the whole sheet's pixels in memory after eviction.
  return whole.copy(rect.toRect());
}

SpriteImageProvider::SpriteImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image, QQmlImageProviderBase::ForceAsynchronousImageLoading) {}

QImage SpriteImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
  const qsizetype slash = id.lastIndexOf(QLatin1Char('/'));
  const QString sheet = slash > 0 ? id.left(slash) : id;
  const QString frame = slash > 0 ? id.mid(slash + 1) : QString();
  QImage image = sheetImage(sheet, frame);
  if (image.isNull()) return image;
  if (size) *size = image.size();
  if (requestedSize.width() > 0 || requestedSize.height() > 0) {
    const Qt::AspectRatioMode mode = requestedSize.width() > 0 && requestedSize.height() > 0
                                         ? Qt::IgnoreAspectRatio
                                         : Qt::KeepAspectRatio;
    QSize target = requestedSize;
    // A 200 x 100 frame asked for as 0 x 50 becomes 100 x 50.
    if (target.width() <= 0) target.setWidth(image.width() * target.height() / qMax(1, image.height()));
    if (target.height() <= 0) target.setHeight(image.height() * target.width() / qMax(1, image.width()));
    image = image.scaled(target, mode, Qt::SmoothTransformation);
  }
  return image;
}

void installSpriteImages(QQmlEngine* engine) {
  if (!engine || engine->imageProvider(QStringLiteral("sprite"))) return;
  engine->addImageProvider(QStringLiteral("sprite"), new SpriteImageProvider);
}

void preloadSheets(const QStringList& sheets) {
  for (const QString& sheet : sheets) {
    const QString path = sheetPath(sheet);
    QThreadPool::globalInstance()->start([path] { SheetCache::instance().sheet(path); });
  }
}

}  // namespace popupKit
