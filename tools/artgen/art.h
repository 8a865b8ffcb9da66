// Shared drawing helpers of the art generator. Everything is drawn in content
// units; images are written at two pixels per unit.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace art {

inline constexpr int kScale = 2;

enum class Suit { Diamonds, Hearts, Clubs, Spades };

// splitmix64: a fixed generator so the art never depends on the standard
// library's distributions.
class Rng {
 public:
  explicit Rng(uint64_t seed) : s_(seed) {}
  uint64_t next();
  double uni();                 // [0, 1)
  double range(double a, double b) { return a + (b - a) * uni(); }
  int pick(int n) { return int(next() % uint64_t(n)); }

 private:
  uint64_t s_;
};

// Where the images go; records every file written.
struct Output {
  QString root;
  QStringList written;
  QStringList sheetNotes;  // one README section per sheet
  bool ok = true;
  void save(const QImage& img, const QString& rel);
  void saveText(const QByteArray& data, const QString& rel);
};

QImage canvas(double wUnits, double hUnits);
void begin(QPainter& p, QImage& img);  // antialiasing, 2x scale

QPainterPath suitPath(Suit s, QPointF centre, double size);
QColor suitColor(Suit s);
QPainterPath textPath(const QString& text, const QString& family, double size, bool bold,
                      QPointF centre);
void drawText(QPainter& p, const QString& text, QPointF centre, double size, const QColor& fill,
              bool bold = true, const QString& family = QStringLiteral("DejaVu Sans"),
              const QColor& outline = Qt::transparent, double outlineWidth = 0);
QPainterPath starPath(QPointF c, double rOuter, double rInner, int points, double rotDeg = -90);
QPainterPath roundRect(const QRectF& r, double radius);
QPainterPath featherPath(QPointF tip, QPointF base, double width);
void drawFeather(QPainter& p, QPointF tip, QPointF base, double width, const QColor& vane,
                 const QColor& shaft);
QColor mix(const QColor& a, const QColor& b, double t);
QColor rgb(double r, double g, double b, double a = 1);
void glossyDisc(QPainter& p, QPointF c, double r, const QColor& base);
// Draws shape at every offset (dx, dy) in {-t, 0, t}^2 so a tile repeats seamlessly.
void wrapped(QPainter& p, double tile, const std::function<void(QPainter&)>& draw);

// A sprite sheet: frames laid row by row, numbered from 1.
struct SheetLayout {
  QString name;          // "cardSheet"
  int columns;
  double frameW, frameH;  // content units
  int count;
  std::function<void(QPainter&, int frame)> draw;  // frame 1-based, origin at frame's top-left
  std::function<QString(int frame)> label;
};
void writeSheet(Output& out, const SheetLayout& layout);
void writeSheetReadme(Output& out);

// Card faces and backs, drawn at the card's own 100 x 145 units.
void drawCardFace(QPainter& p, int cardId);
void drawCardBack(QPainter& p, int design);  // design 0..12
QString cardName(int cardId);

// The sheets and single images, by area.
void makeCards(Output& out);
void makeAvatars(Output& out);
void makeEmotes(Output& out);
void makeSheetsSmall(Output& out);  // shield, sign, likeHearts
void makeGfx(Output& out);
void makeIcons(Output& out);
void makeTiles(Output& out);

}  // namespace art
