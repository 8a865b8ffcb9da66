/*
 * Builds the paths, colours and painter set-up that the drawing code shares, and turns finished
 * drawings into files. Shapes are made as paths in content units, and the scale set on the painter
 * converts them to pixels. A sheet is painted frame by frame on one image, then saved with a JSON
 * table while a text note is kept in Output. The readme is put together from those notes, so it
 * has to be written after the sheets. Write failures do not stop the run; they clear a flag in
 * Output that stays cleared.
 */
#include "art.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtMath>

#include <cstdio>

namespace art {

// The state moves on by a fixed odd constant and the result is mixed from a copy, so the same seed
// gives the same sequence on each platform. A seed of 0 works too, as the constant is added before
// mixing.
uint64_t Rng::next() {
  uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53. The largest
// result is (2^53 - 1) / 2^53, so 1 is never returned.
double Rng::uni() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }

// Creates the missing folders first; if that fails, the save below fails and reports it. A path is
// added to written only after success, and ok is cleared on failure but never set back, so it sums
// up the whole run.
void Output::save(const QImage& img, const QString& rel) {
  const QString path = root + QLatin1Char('/') + rel;
  QDir().mkpath(QFileInfo(path).absolutePath());
  // Straight alpha in the file; level 9 keeps the repository small.
  if (!img.convertToFormat(QImage::Format_ARGB32).save(path, "PNG", 0)) {
    std::fprintf(stderr, "corvane-artgen: cannot write %s\n", qPrintable(path));
    ok = false;
    return;
  }
  written << rel;
}

void Output::saveText(const QByteArray& data, const QString& rel) {
  const QString path = root + QLatin1Char('/') + rel;
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  // A short write counts as a failure as well, hence the comparison with the full size.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size()) {
    std::fprintf(stderr, "corvane-artgen: cannot write %s\n", qPrintable(path));
    ok = false;
    return;
  }
  written << rel;
}

// The fill is needed because a new QImage holds undefined pixels. Premultiplied alpha is the
// format QPainter blends into efficiently; save() converts it for the file.
QImage canvas(double wUnits, double hUnits) {
  QImage img(qRound(wUnits * kScale), qRound(hUnits * kScale), QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  return img;
}

// The painter keeps a pointer to img, so the image must outlive the painting. The pen is switched
// off here and several helpers depend on that, as they set only a brush before filling.
void begin(QPainter& p, QImage& img) {
  p.begin(&img);
  p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                   QPainter::SmoothPixmapTransform);
  p.scale(kScale, kScale);
  p.setPen(Qt::NoPen);
}

QColor rgb(double r, double g, double b, double a) { return QColor::fromRgbF(r, g, b, a); }

// Blends in a straight line per channel, alpha included: t 0 gives a and t 1 gives b. t is not
// clamped and should stay within 0 to 1 to keep the channels in range.
QColor mix(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t,
                          a.greenF() + (b.greenF() - a.greenF()) * t,
                          a.blueF() + (b.blueF() - a.blueF()) * t,
                          a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

QColor suitColor(Suit s) {
  return (s == Suit::Hearts || s == Suit::Diamonds) ? QColor(0xC8, 0x1E, 0x2B) : QColor(0x1B, 0x1F, 0x2A);
}

QPainterPath suitPath(Suit s, QPointF c, double size) {
  const double k = size;
  // The shapes are designed in a box from -0.5 to 0.5 around the centre, with y pointing down, and
  // P scales them and moves them into place. With size 20, P(0, -0.5) is the point 10 units above
  // the centre.
  auto P = [&](double x, double y) { return QPointF(c.x() + x * k, c.y() + y * k); };
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  switch (s) {
    case Suit::Hearts:
      path.moveTo(P(0, 0.46));
      path.cubicTo(P(-0.12, 0.3), P(-0.5, 0.08), P(-0.5, -0.18));
      path.cubicTo(P(-0.5, -0.42), P(-0.2, -0.56), P(0, -0.3));
      path.cubicTo(P(0.2, -0.56), P(0.5, -0.42), P(0.5, -0.18));
      path.cubicTo(P(0.5, 0.08), P(0.12, 0.3), P(0, 0.46));
      break;
    case Suit::Diamonds:
      path.moveTo(P(0, -0.5));
      path.quadTo(P(0.16, -0.2), P(0.38, 0));
      path.quadTo(P(0.16, 0.2), P(0, 0.5));
      path.quadTo(P(-0.16, 0.2), P(-0.38, 0));
      path.quadTo(P(-0.16, -0.2), P(0, -0.5));
      break;
    case Suit::Spades:
      path.moveTo(P(0, -0.5));
      path.cubicTo(P(0.12, -0.3), P(0.5, -0.1), P(0.5, 0.12));
      path.cubicTo(P(0.5, 0.34), P(0.22, 0.42), P(0.05, 0.24));
      path.quadTo(P(0.08, 0.42), P(0.2, 0.5));
      path.lineTo(P(-0.2, 0.5));
      path.quadTo(P(-0.08, 0.42), P(-0.05, 0.24));
      path.cubicTo(P(-0.22, 0.42), P(-0.5, 0.34), P(-0.5, 0.12));
      path.cubicTo(P(-0.5, -0.1), P(-0.12, -0.3), P(0, -0.5));
      break;
    case Suit::Clubs: {
      const double r = 0.225;
      path.addEllipse(P(0, -0.24), r * k, r * k);
      path.addEllipse(P(-0.255, 0.1), r * k, r * k);
      path.addEllipse(P(0.255, 0.1), r * k, r * k);
      // This small circle fills the gap left between the three lobes.
      path.addEllipse(P(0, 0.02), 0.12 * k, 0.12 * k);
      QPainterPath stem;
      stem.moveTo(P(-0.05, 0.0));
      stem.lineTo(P(0.05, 0.0));
      stem.quadTo(P(0.08, 0.4), P(0.2, 0.5));
      stem.lineTo(P(-0.2, 0.5));
      stem.quadTo(P(-0.08, 0.4), P(-0.05, 0.0));
      path.addPath(stem);
      // Merges lobes and stem into a single outline. Without it, a caller that draws with a pen,
      // as the card backs do, would also stroke the edges inside the club.
      path = path.simplified();
      break;
    }
  }
  return path;
}

QPainterPath textPath(const QString& text, const QString& family, double size, bool bold,
                      QPointF centre) {
  QFont f(family);
  // Glyphs are taken at a fixed 100 pixels without hinting and scaled afterwards, so their
  // proportions are the same at each size. The size argument is thus the font's pixel size in
  // content units, not the height of the letters.
  f.setPixelSize(100);
  f.setBold(bold);
  f.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferOutline));
  f.setHintingPreference(QFont::PreferNoHinting);
  QPainterPath raw;
  raw.addText(0, 0, f, text);
  // Centre on the glyphs' own bounds so every label sits where it is asked to.
  const QRectF b = raw.boundingRect();
  const double s = size / 100.0;
  QTransform t;
  // QTransform applies the last call first: the glyphs' middle moves to the origin, is scaled
  // there, and then goes to the requested centre.
  t.translate(centre.x(), centre.y());
  t.scale(s, s);
  t.translate(-b.center().x(), -b.center().y());
  return t.map(raw);
}

void drawText(QPainter& p, const QString& text, QPointF centre, double size, const QColor& fill,
              bool bold, const QString& family, const QColor& outline, double outlineWidth) {
  const QPainterPath path = textPath(text, family, size, bold, centre);
  p.save();
  // The outline goes first and the fill covers its inner half, so with an opaque fill about half
  // of outlineWidth shows around the letters.
  if (outlineWidth > 0) {
    p.setPen(QPen(outline, outlineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawPath(path);
  p.restore();
}

QPainterPath starPath(QPointF c, double rOuter, double rInner, int points, double rotDeg) {
  QPainterPath path;
  for (int i = 0; i < points * 2; ++i) {
    // Outer and inner corners alternate at steps of 180 / points. Five points give 36 degrees, and
    // from the default -90 the first corner points straight up.
    const double a = qDegreesToRadians(rotDeg + i * 180.0 / points);
    const double r = (i % 2) ? rInner : rOuter;
    const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
    if (i == 0) path.moveTo(pt); else path.lineTo(pt);
  }
  path.closeSubpath();
  return path;
}

QPainterPath roundRect(const QRectF& r, double radius) {
  QPainterPath path;
  path.addRoundedRect(r, radius, radius);
  return path;
}

// Works in its own axes, t along the shaft from tip to base and w across it in multiples of width.
// The vane stops at t 0.8, leaving the last fifth for the bare quill, and its two sides differ on
// purpose of shape. Tip and base must be different points, because their distance is a divisor.
QPainterPath featherPath(QPointF tip, QPointF base, double width) {
  const QPointF d = base - tip;
  const double len = std::hypot(d.x(), d.y());
  const QPointF u = d / len;               // along the shaft
  const QPointF n(-u.y(), u.x());          // across
  auto at = [&](double t, double w) { return tip + u * (t * len) + n * (w * width); };
  QPainterPath path;
  path.moveTo(at(0, 0));
  path.cubicTo(at(0.15, 0.55), at(0.45, 0.62), at(0.78, 0.28));
  path.lineTo(at(0.8, 0));
  path.lineTo(at(0.76, -0.22));
  path.cubicTo(at(0.5, -0.5), at(0.2, -0.48), at(0, 0));
  return path;
}

void drawFeather(QPainter& p, QPointF tip, QPointF base, double width, const QColor& vane,
                 const QColor& shaft) {
  const QPainterPath f = featherPath(tip, base, width);
  p.save();
  QLinearGradient g(tip, base);
  g.setColorAt(0, vane.lighter(125));
  g.setColorAt(1, vane.darker(120));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawPath(f);
  // Barbs: a few notches cut across the vane.
  const QPointF d = base - tip;
  const double len = std::hypot(d.x(), d.y());
  const QPointF u = d / len, n(-u.y(), u.x());
  p.setClipPath(f);
  p.setPen(QPen(vane.darker(140), width * 0.05, Qt::SolidLine, Qt::RoundCap));
  for (int i = 1; i < 7; ++i) {
    // The barbs start at 0.12 to 0.72 of the length, within the vane, and run out past its edges,
    // where the clip trims them.
    const double t = 0.12 * i;
    const QPointF a = tip + u * (t * len);
    p.drawLine(a, a + n * width * 0.7 + u * (len * 0.1));
    p.drawLine(a + u * (len * 0.05), a - n * width * 0.7 + u * (len * 0.15));
  }
  // Clipping has to go off before the shaft is drawn, or the quill beyond the vane would be lost.
  // This also suspends the caller's clip until the restore.
  p.setClipping(false);
  p.setPen(QPen(shaft, width * 0.07, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(tip + u * (len * 0.04), base);
  p.restore();
}

void glossyDisc(QPainter& p, QPointF c, double r, const QColor& base) {
  p.save();
  // The highlight lies half a radius from the centre, up and to the left. The far rim is therefore
  // 1.5 r away from it, beyond the gradient's 1.4 r, and takes the darkest colour.
  QRadialGradient g(c + QPointF(-r * 0.3, -r * 0.4), r * 1.4);
  g.setColorAt(0, base.lighter(150));
  g.setColorAt(0.6, base);
  g.setColorAt(1, base.darker(150));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawEllipse(c, r, r);
  p.restore();
}

// Runs the callback nine times, so it must draw the same thing on each call; one that takes new
// random numbers would give copies that do not match at the seams.
void wrapped(QPainter& p, double tile, const std::function<void(QPainter&)>& draw) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      p.save();
      p.translate(dx * tile, dy * tile);
      draw(p);
      p.restore();
    }
}

void writeSheet(Output& out, const SheetLayout& layout) {
  // Rounds up so that a partly filled last row still gets space: 65 frames in 13 columns give 77 /
  // 13 = 5 rows. Columns must not be 0.
  const int rows = (layout.count + layout.columns - 1) / layout.columns;
  QImage img = canvas(layout.frameW * layout.columns, layout.frameH * rows);
  QPainter p;
  begin(p, img);
  QJsonArray frames;
  for (int i = 0; i < layout.count; ++i) {
    const int col = i % layout.columns, row = i / layout.columns;
    const QRectF r(col * layout.frameW, row * layout.frameH, layout.frameW, layout.frameH);
    p.save();
    p.translate(r.topLeft());
    // Set after the translation, so it is in the frame's own coordinates. It keeps a drawing from
    // spilling into its neighbours, and the restore drops clip, pen and brush before the next
    // frame.
    p.setClipRect(QRectF(0, 0, layout.frameW, layout.frameH));
    layout.draw(p, i + 1);
    p.restore();
    QJsonObject f;
    f.insert(QStringLiteral("frame"), i + 1);
    // Pixel values are cut to whole numbers, so frame sizes should be multiples of half a unit.
    // Card frame 54 has column 1 and row 4, giving x 200 and y 1160.
    f.insert(QStringLiteral("x"), int(r.x() * kScale));
    f.insert(QStringLiteral("y"), int(r.y() * kScale));
    f.insert(QStringLiteral("width"), int(layout.frameW * kScale));
    f.insert(QStringLiteral("height"), int(layout.frameH * kScale));
    // The label is optional and tested before use, whereas draw is called without a test and must
    // be set.
    if (layout.label) f.insert(QStringLiteral("name"), layout.label(i + 1));
    frames.append(f);
  }
  // Painting has to be finished before the image is saved.
  p.end();
  QJsonObject table;
  table.insert(QStringLiteral("image"), layout.name + QStringLiteral(".png"));
  table.insert(QStringLiteral("scale"), kScale);
  table.insert(QStringLiteral("width"), img.width());
  table.insert(QStringLiteral("height"), img.height());
  table.insert(QStringLiteral("contentWidth"), layout.frameW * layout.columns);
  table.insert(QStringLiteral("contentHeight"), layout.frameH * rows);
  table.insert(QStringLiteral("frameWidth"), int(layout.frameW * kScale));
  table.insert(QStringLiteral("frameHeight"), int(layout.frameH * kScale));
  table.insert(QStringLiteral("contentFrameWidth"), layout.frameW);
  table.insert(QStringLiteral("contentFrameHeight"), layout.frameH);
  table.insert(QStringLiteral("columns"), layout.columns);
  table.insert(QStringLiteral("rows"), rows);
  table.insert(QStringLiteral("frameCount"), layout.count);
  table.insert(QStringLiteral("frames"), frames);
  QString note = QStringLiteral("## %1.png\n\n%2 frames of %3 x %4 content units (%5 x %6 pixels), %7 to a row; "
                                "frame table in %1.json.\n\n")
                     .arg(layout.name).arg(layout.count).arg(layout.frameW).arg(layout.frameH)
                     .arg(layout.frameW * kScale).arg(layout.frameH * kScale).arg(layout.columns);
  if (layout.label)
    for (int i = 1; i <= layout.count; ++i) note += QStringLiteral("- %1: %2\n").arg(i).arg(layout.label(i));
  out.sheetNotes << note;
  out.save(img, QStringLiteral("sprites/") + layout.name + QStringLiteral(".png"));
  out.saveText(QJsonDocument(table).toJson(QJsonDocument::Indented),
               QStringLiteral("sprites/") + layout.name + QStringLiteral(".json"));
}

// Joins the notes in the order in which the sheets were written. A sheet written after this call
// would be missing from the text.
void writeSheetReadme(Output& out) {
  QString text = QStringLiteral(
      "# Sprite sheets\n\n"
      "Drawn by `corvane-artgen` (tools/artgen); regenerate with `cmake --build build --target regenerate-art`.\n"
      "Every image is drawn at 2 pixels per content unit. Frames are numbered from 1, row by row from the\n"
      "top left; each `<sheet>.json` lists the pixel rectangle of every frame.\n\n");
  text += out.sheetNotes.join(QStringLiteral("\n"));
  out.saveText(text.toUtf8(), QStringLiteral("sprites/README.md"));
}

}  // namespace art
