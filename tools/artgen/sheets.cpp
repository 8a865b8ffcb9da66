// Clan shields, partner signs and the like hearts.
#include "art.h"

#include <QtMath>

namespace art {
namespace {

const QColor kInk(0x26, 0x22, 0x24);
const QColor kGold(0xF0, 0xBE, 0x3A);

// ---------------------------------------------------------------- shields

constexpr double SH = 128;

// The outlines are in the coordinates of a 128 by 128 cell and mirror about x = 64, so halves and
// quarters split at 64 fit each of them. A number outside 0 to 3 gives an empty path, which would
// leave the shield without a field or border.
QPainterPath shieldShape(int shape) {
  QPainterPath s;
  switch (shape) {
    case 0:  // heater
      s.moveTo(22, 18);
      s.lineTo(106, 18);
      s.lineTo(106, 56);
      s.cubicTo(106, 88, 84, 104, 64, 116);
      s.cubicTo(44, 104, 22, 88, 22, 56);
      s.closeSubpath();
      break;
    case 1:  // rounded base
      s.moveTo(24, 16);
      s.lineTo(104, 16);
      s.lineTo(104, 70);
      s.cubicTo(104, 98, 84, 114, 64, 114);
      s.cubicTo(44, 114, 24, 98, 24, 70);
      s.closeSubpath();
      break;
    case 2:  // notched top
      s.moveTo(20, 16);
      s.quadTo(42, 24, 64, 14);
      s.quadTo(86, 24, 108, 16);
      s.lineTo(106, 60);
      s.cubicTo(104, 90, 84, 106, 64, 116);
      s.cubicTo(44, 106, 24, 90, 22, 60);
      s.closeSubpath();
      break;
    case 3:  // kite
      s.moveTo(64, 10);
      s.cubicTo(86, 14, 104, 24, 104, 44);
      s.cubicTo(104, 74, 80, 100, 64, 118);
      s.cubicTo(48, 100, 24, 74, 24, 44);
      s.cubicTo(24, 24, 42, 14, 64, 10);
      s.closeSubpath();
      break;
  }
  return s;
}

// Draws the emblem around the point m, slightly above the middle of the cell because the shields
// narrow downwards. The colour c fills most kinds, but a few parts have fixed colours. Pen and
// brush are left changed, and a kind outside 0 to 8 draws nothing.
void charge(QPainter& p, int kind, const QColor& c) {
  const QPointF m(64, 62);
  p.setPen(QPen(kInk, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(c);
  switch (kind) {
    case 0:  // star
      p.drawPath(starPath(m, 26, 11, 5));
      break;
    case 1: {  // crown
      QPainterPath cr;
      cr.moveTo(40, 78);
      cr.lineTo(38, 46);
      cr.lineTo(51, 60);
      cr.lineTo(64, 40);
      cr.lineTo(77, 60);
      cr.lineTo(90, 46);
      cr.lineTo(88, 78);
      cr.closeSubpath();
      p.drawPath(cr);
      p.setBrush(QColor(0xE5, 0x2B, 0x50));
      p.drawEllipse(QPointF(64, 70), 4, 4);
      break;
    }
    case 2:  // crossed swords
      // Runs twice, with s at -1 and 1, to draw the same sword turned by -40 and 40 degrees. The
      // save and restore pair keeps the second translate and rotate from adding to the first.
      // Within the loop the origin is m: the tip is at y = -30, the guard starts at 22 and the
      // grip ends at 36.
      for (int s = -1; s <= 1; s += 2) {
        p.save();
        p.translate(m);
        p.rotate(s * 40);
        QPainterPath blade;
        blade.moveTo(-3, 26);
        blade.lineTo(-3, -20);
        blade.lineTo(0, -30);
        blade.lineTo(3, -20);
        blade.lineTo(3, 26);
        blade.closeSubpath();
        p.setBrush(QColor(0xE4, 0xE8, 0xEE));
        p.drawPath(blade);
        p.setBrush(c);
        p.drawRoundedRect(QRectF(-10, 22, 20, 5), 2, 2);
        p.drawRect(QRectF(-2.5, 27, 5, 9));
        p.restore();
      }
      break;
    case 3: {  // tower
      QPainterPath t;
      t.moveTo(46, 90);
      t.lineTo(48, 50);
      t.lineTo(44, 50);
      t.lineTo(44, 36);
      t.lineTo(52, 36);
      t.lineTo(52, 42);
      t.lineTo(60, 42);
      t.lineTo(60, 36);
      t.lineTo(68, 36);
      t.lineTo(68, 42);
      t.lineTo(76, 42);
      t.lineTo(76, 36);
      t.lineTo(84, 36);
      t.lineTo(84, 50);
      t.lineTo(80, 50);
      t.lineTo(82, 90);
      t.closeSubpath();
      p.drawPath(t);
      p.setBrush(kInk);
      // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. A span
      // of 180 * 16 from 0 is thus the upper half of the ellipse, giving a door with a round top
      // at y = 70 and a flat sill at y = 84.
      p.drawChord(QRectF(56, 70, 16, 28), 0, 180 * 16);
      p.drawRect(QRectF(61, 54, 6, 9));
      break;
    }
    case 4: {  // anchor
      // The anchor is made of strokes, not filled shapes, so the colour goes into the pen and the
      // brush is switched off. With the brush left on, the ring at the top would be filled in. The
      // arc starts at 180 degrees and so runs along the lower half of its box.
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(c, 6, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(64, 42), QPointF(64, 90));
      p.drawLine(QPointF(52, 50), QPointF(76, 50));
      p.drawArc(QRectF(40, 62, 48, 30), 180 * 16, 180 * 16);
      p.drawEllipse(QPointF(64, 36), 6, 6);
      break;
    }
    case 5: {  // lightning
      QPainterPath b;
      b.moveTo(72, 32);
      b.lineTo(48, 66);
      b.lineTo(62, 66);
      b.lineTo(56, 94);
      b.lineTo(82, 56);
      b.lineTo(68, 56);
      b.closeSubpath();
      p.drawPath(b);
      break;
    }
    case 6:  // spade
      p.drawPath(suitPath(Suit::Spades, m, 54));
      break;
    case 7: {  // moon and star
      QPainterPath moon;
      moon.addEllipse(m + QPointF(-4, 0), 24, 24);
      QPainterPath cut;
      cut.addEllipse(m + QPointF(8, -6), 20, 20);
      // The crescent is a circle of radius 24 around (60, 62) minus one of radius 20 around (72,
      // 56). Subtracting paths, rather than painting over the disc, keeps the field visible in the
      // gap and lets the outline follow the inner curve.
      p.drawPath(moon.subtracted(cut));
      p.drawPath(starPath(m + QPointF(14, 6), 9, 4, 5));
      break;
    }
    case 8: {  // tree
      p.setBrush(QColor(0x8A, 0x5A, 0x30));
      // The trunk goes first: it starts at y = 72 and the foliage reaches down to 78, so the
      // foliage hides the joint.
      p.drawRect(QRectF(60, 72, 8, 20));
      p.setBrush(c);
      QPainterPath t;
      t.moveTo(64, 32);
      t.lineTo(84, 60);
      t.lineTo(74, 60);
      t.lineTo(88, 78);
      t.lineTo(40, 78);
      t.lineTo(54, 60);
      t.lineTo(44, 60);
      t.closeSubpath();
      p.drawPath(t);
      break;
    }
  }
}

// Frames count from 1. Frame 1 is handled apart and returns early; frames 2 to 10 take their look
// from the table, then are built from back to front: shadow, field, division, highlight, border,
// charge.
void drawShield(QPainter& p, int frame) {
  if (frame == 1) {  // placeholder: an empty silver shield with a question mark
    const QPainterPath s = shieldShape(0);
    QLinearGradient g(0, 18, 0, 116);
    g.setColorAt(0, QColor(0xDD, 0xE2, 0xEA));
    g.setColorAt(1, QColor(0x9A, 0xA4, 0xB4));
    p.setPen(QPen(QColor(0x5A, 0x64, 0x74), 3));
    p.setBrush(g);
    p.drawPath(s);
    p.setPen(QPen(QColor(255, 255, 255, 180), 1.6, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    QTransform t;
    // Shrinks the outline about the cell centre. The last translate acts on the points first, so x
    // = 22 becomes -42, then -36.12, then 27.88. Scaling alone would pull the dashed line towards
    // the top left corner.
    t.translate(64, 64);
    t.scale(0.86, 0.86);
    t.translate(-64, -64);
    p.drawPath(t.map(s));
    drawText(p, QStringLiteral("?"), QPointF(64, 62), 44, QColor(0x6A, 0x74, 0x84), true);
    return;
  }
  struct Look {
    // The field colour, the colour of the division laid over it, and the colour handed to
    // charge().
    QColor a, b, charge;
    // The numbers select the cases in shieldShape(), in the division switch below and in charge().
    int shape, division, charge_;
  };
  // Row i belongs to frame i + 2, and its order must agree with the names in shieldLabel(). Frame
  // 5, for instance, reads row 3: purple, kite outline, quarterly, tower, and its label is "purple
  // tower".
  static const Look looks[9] = {
      {QColor(0x1F, 0x4E, 0x9C), QColor(0x2C, 0x6F, 0xD6), kGold, 0, 0, 0},
      {QColor(0xB3, 0x1B, 0x2E), QColor(0x7A, 0x0E, 0x1C), kGold, 1, 1, 1},
      {QColor(0x2A, 0x2C, 0x3A), QColor(0xB3, 0x1B, 0x2E), QColor(0xE4, 0xE8, 0xEE), 2, 2, 2},
      {QColor(0x6B, 0x3F, 0xA0), QColor(0x3C, 0x1F, 0x66), kGold, 3, 3, 3},
      {QColor(0x12, 0x8C, 0x8C), QColor(0xF2, 0xF2, 0xF2), QColor(0x1F, 0x4E, 0x9C), 0, 4, 4},
      {QColor(0xE0, 0x7A, 0x1F), QColor(0x2A, 0x2C, 0x3A), QColor(0xFF, 0xE0, 0x3A), 1, 0, 5},
      {QColor(0xF2, 0xF2, 0xF2), QColor(0xB3, 0x1B, 0x2E), kInk, 2, 1, 6},
      {QColor(0x17, 0x2A, 0x5A), QColor(0x10, 0x1A, 0x3A), QColor(0xF4, 0xE0, 0x90), 3, 2, 7},
      {QColor(0x1E, 0x7A, 0x48), QColor(0xE8, 0xD8, 0x9A), QColor(0x2E, 0xA0, 0x5A), 0, 3, 8},
  };
  // Holds for frames 2 to 10 only, as the index isn't checked.
  const Look& L = looks[frame - 2];
  const QPainterPath s = shieldShape(L.shape);
  // Shadow, then the field.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 60));
  p.drawPath(s.translated(2, 4));
  p.save();
  // The clip lets the field and divisions be plain rectangles and triangles that run past the
  // outline. It has to be lifted before the border is drawn, or the outer half of that stroke
  // would be cut off.
  p.setClipPath(s);
  p.fillRect(QRectF(0, 0, SH, SH), L.a);
  p.setBrush(L.b);
  switch (L.division) {
    case 0:  // per pale
      p.drawRect(QRectF(64, 0, 64, SH));
      break;
    case 1: {  // chevron
      QPainterPath c;
      // The chevron is filled down to the bottom of the cell: a peak at (64, 60) with slopes
      // falling to y = 110 at both sides.
      c.moveTo(0, 110);
      c.lineTo(64, 60);
      c.lineTo(128, 110);
      c.lineTo(128, 128);
      c.lineTo(0, 128);
      c.closeSubpath();
      p.drawPath(c);
      break;
    }
    case 2: {  // per bend
      QPainterPath c;
      c.moveTo(0, 0);
      c.lineTo(128, 128);
      c.lineTo(0, 128);
      c.closeSubpath();
      p.drawPath(c);
      break;
    }
    case 3:  // quarterly
      p.drawRect(QRectF(64, 0, 64, 64));
      p.drawRect(QRectF(0, 64, 64, 64));
      break;
    case 4:  // bars
      // The bars start at y = 28, 52, 76 and 100, each 12 high with a gap of 12.
      for (int i = 0; i < 4; ++i) p.drawRect(QRectF(0, 28 + i * 24, SH, 12));
      break;
  }
  // A soft highlight across the top.
  QLinearGradient hl(0, 10, 0, 70);
  hl.setColorAt(0, QColor(255, 255, 255, 90));
  hl.setColorAt(1, QColor(255, 255, 255, 0));
  // The highlight is filled inside the clip and has faded to zero alpha at y = 70, where the
  // rectangle ends, so no edge shows across the shield.
  p.fillRect(QRectF(0, 0, SH, 70), hl);
  p.restore();
  // The gold stroke is 4 wide and centred on the outline; the thin ink stroke then runs along its
  // middle.
  p.setPen(QPen(kGold.darker(110), 4));
  p.setBrush(Qt::NoBrush);
  p.drawPath(s);
  p.setPen(QPen(kInk, 1.2));
  p.drawPath(s);
  // Drawn last and unclipped, so neither the highlight nor the border covers the emblem.
  charge(p, L.charge_, L.charge);
}

QString shieldLabel(int frame) {
  static const char* names[] = {"placeholder (no clan)", "blue star", "red crown", "crossed swords",
                                "purple tower", "anchor", "lightning", "spade", "moon and star",
                                "green tree"};
  // Valid for frames 1 to 10; a new row in looks needs a name at the same place here.
  return QLatin1String(names[frame - 1]);
}

// ---------------------------------------------------------------- partner signs

constexpr double SG = 64;

// The common background of most signs, drawn in a 64 by 64 cell with a margin of 5 for the white
// rim. It leaves its pen and gradient brush set, so callers choose their own before drawing on
// top.
void signTile(QPainter& p, const QColor& c) {
  QLinearGradient g(0, 6, 0, 58);
  g.setColorAt(0, c.lighter(125));
  g.setColorAt(1, c.darker(115));
  p.setPen(QPen(Qt::white, 2.4));
  p.setBrush(g);
  p.drawRoundedRect(QRectF(5, 5, 54, 54), 12, 12);
}

// Draws a shaft and two barbs. u is the unit vector along the shaft and n is perpendicular to it;
// each barb goes back 2.6 and sideways 2.2 pen widths from the tip. From (49, 50) to (49, 28) with
// width 3.2, the barbs end at about (56, 36.3) and (42, 36.3). The two points must differ, because
// the direction is divided by the length. The caller's pen is restored.
void arrow(QPainter& p, QPointF from, QPointF to, double w, const QColor& c) {
  p.save();
  p.setPen(QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawLine(from, to);
  const QPointF d = to - from;
  const double len = std::hypot(d.x(), d.y());
  const QPointF u = d / len, n(-u.y(), u.x());
  p.drawLine(to, to - u * (w * 2.6) + n * (w * 2.2));
  p.drawLine(to, to - u * (w * 2.6) - n * (w * 2.2));
  p.restore();
}

void smallCard(QPainter& p, QRectF r, const QColor& edge) {
  p.setPen(QPen(edge, 1.6));
  p.setBrush(Qt::white);
  p.drawRoundedRect(r, 3, 3);
}

// Takes frames 1 to 24. The cases that draw a picture all return, so only the trump ranks, 9, 10
// and 13 to 23, reach the code after the switch. A new picture case must return too, or a rank
// would be painted over it.
void drawSign(QPainter& p, int frame) {
  const QColor blue(0x2F, 0x6F, 0xC8), green(0x2E, 0xA0, 0x5A), gold(0xE8, 0xA8, 0x1E),
      red(0xD0, 0x3A, 0x3A), purple(0x7A, 0x4A, 0xC0);
  switch (frame) {
    case 1:  // win the trick
      signTile(p, green);
      smallCard(p, QRectF(18, 22, 22, 30), green.darker(150));
      p.setPen(QPen(kInk, 1));
      p.setBrush(kGold);
      {
        QPainterPath cr;
        cr.moveTo(30, 20);
        cr.lineTo(29, 8);
        cr.lineTo(37, 14);
        cr.lineTo(43, 6);
        cr.lineTo(49, 14);
        cr.lineTo(57, 8);
        cr.lineTo(56, 20);
        cr.closeSubpath();
        p.drawPath(cr);
      }
      arrow(p, QPointF(49, 50), QPointF(49, 28), 3.2, Qt::white);
      return;
    case 2:  // stay under
      signTile(p, blue);
      smallCard(p, QRectF(21, 10, 22, 24), blue.darker(150));
      p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(14, 38), QPointF(50, 38));
      arrow(p, QPointF(32, 41), QPointF(32, 55), 3.2, Qt::white);
      return;
    case 3:  // points
      signTile(p, gold);
      glossyDisc(p, QPointF(32, 32), 19, QColor(0xFF, 0xC8, 0x2E));
      p.setPen(QPen(QColor(0x9A, 0x60, 0x00), 1.4));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QPointF(32, 32), 15, 15);
      drawText(p, QStringLiteral("10"), QPointF(32, 32), 15, QColor(0x7A, 0x48, 0x00), true);
      return;
    case 4:  // low throw-away
      signTile(p, QColor(0x6A, 0x74, 0x84));
      smallCard(p, QRectF(21, 10, 22, 28), QColor(0x3A, 0x44, 0x54));
      drawText(p, QStringLiteral("2"), QPointF(32, 24), 16, kInk, true);
      arrow(p, QPointF(32, 42), QPointF(32, 56), 3.2, Qt::white);
      return;
    case 5:
    case 6:
    case 7:
    case 8: {
      const Suit s = frame == 5 ? Suit::Hearts : frame == 6 ? Suit::Diamonds : frame == 7 ? Suit::Clubs : Suit::Spades;
      const QPainterPath path = suitPath(s, QPointF(32, 32), 50);
      // The white stroke goes under the filled suit. It is 4 wide and centred on the path, so the
      // fill hides its inner half and a rim of 2 remains. These four signs have no tile behind
      // them, so the rim sets them off from the background.
      p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.setBrush(Qt::NoBrush);
      p.drawPath(path);
      QLinearGradient g(0, 7, 0, 57);
      const QColor base = (s == Suit::Hearts || s == Suit::Diamonds) ? QColor(0xD8, 0x24, 0x34) : QColor(0x22, 0x26, 0x34);
      g.setColorAt(0, base.lighter(140));
      g.setColorAt(1, base);
      p.setPen(Qt::NoPen);
      p.setBrush(g);
      p.drawPath(path);
      return;
    }
    case 11:  // any card
      signTile(p, purple);
      p.setPen(QPen(Qt::white, 1.4));
      for (int i = 0; i < 3; ++i) {
        p.save();
        // The origin moves to a point just below the cards, so turning by -20, 0 and 20 degrees
        // spreads them like a held hand. Each pass restores the painter, or the angles would add
        // up.
        p.translate(32, 40);
        p.rotate(-20 + i * 20);
        p.setBrush(i == 1 ? QColor(0xF6, 0xF0, 0xFF) : QColor(0xD8, 0xCC, 0xF0));
        p.drawRoundedRect(QRectF(-8, -24, 16, 22), 2.5, 2.5);
        p.restore();
      }
      drawText(p, QStringLiteral("?"), QPointF(32, 26), 14, purple.darker(130), true);
      return;
    case 12:
    case 24: {  // page switch
      signTile(p, QColor(0x3A, 0x44, 0x54));
      // One drawing serves both page signs. For frame 12 the arrow runs from x = 18 to 46 and the
      // left dot is solid; for frame 24 the arrow is reversed and the right dot is solid.
      const bool next = frame == 12;
      arrow(p, QPointF(next ? 18 : 46, 32), QPointF(next ? 46 : 18, 32), 4, Qt::white);
      p.setPen(Qt::NoPen);
      for (int i = 0; i < 2; ++i) {
        p.setBrush(((i == 0) == next) ? Qt::white : QColor(255, 255, 255, 90));
        p.drawEllipse(QPointF(27 + i * 10, 50), 3, 3);
      }
      return;
    }
    default:
      break;
  }
  // The trump ranks: 9 ace, 10 king, 13 queen, 14 jack, 15 ten, 16..23 nine down to two.
  static const char* ranks[] = {"A", "K", "", "", "Q", "J", "10", "9", "8", "7", "6", "5", "4", "3", "2"};
  // The table starts at frame 9, so frame 15 reads entry 6, "10", and frame 23 reads entry 14,
  // "2". Entries 2 and 3 just keep the numbering in step, since frames 11 and 12 have returned
  // above.
  const QString r = QLatin1String(ranks[frame - 9]);
  signTile(p, QColor(0xFF, 0xF6, 0xE0));
  p.setPen(QPen(QColor(0xB8, 0x80, 0x10), 2));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(8.5, 8.5, 47, 47), 9, 9);
  // Only the ten has two characters. It gets size 25 instead of 30 and the condensed face to fit
  // inside the inner frame.
  drawText(p, r, QPointF(32, 35), r.size() > 1 ? 25 : 30, QColor(0x2A, 0x2C, 0x3A), true,
           r.size() > 1 ? QStringLiteral("DejaVu Sans Condensed") : QStringLiteral("DejaVu Sans"));
  p.setPen(QPen(QColor(0x9A, 0x60, 0x00), 0.8));
  p.setBrush(kGold);
  p.drawPath(starPath(QPointF(50, 14), 7, 3, 5));
}

QString signLabel(int frame) {
  static const char* names[] = {
      "win the trick", "stay under", "points", "low card", "hearts", "diamonds", "clubs", "spades",
      "ace of trump", "king of trump", "any card", "next page", "queen of trump", "jack of trump",
      "ten of trump", "nine of trump", "eight of trump", "seven of trump", "six of trump",
      "five of trump", "four of trump", "three of trump", "two of trump", "previous page"};
  // Names follow the frame order of drawSign(), including the picture signs at 11 and 12 that
  // interrupt the ranks.
  return QLatin1String(names[frame - 1]);
}

// ---------------------------------------------------------------- like hearts

constexpr double LH = 48;

// Takes frames 1 to 5, and size grows from 30 to 38 in a cell of 48.
void drawLikeHeart(QPainter& p, int frame) {
  // More likes, a fuller and brighter heart with more sparks around it.
  const double size = 28 + frame * 2.0;
  // The share passed to mix() is 0 for frame 1, 0.5 for frame 3 and 1 for frame 5. Dividing by 4.0
  // keeps the steps between, which integer division would drop.
  const QColor base = mix(QColor(0xE0, 0x4A, 0x64), QColor(0xFF, 0x1E, 0x56), (frame - 1) / 4.0);
  if (frame >= 3) {
    QRadialGradient glow(QPointF(24, 25), 24);
    // The alpha is 40, 80 and 120 for frames 3, 4 and 5. The condition above keeps it from going
    // negative at frame 1. The glow fades out at the radius of the ellipse, so it has no hard rim.
    glow.setColorAt(0, QColor(0xFF, 0x80, 0xA0, 40 * (frame - 2)));
    glow.setColorAt(1, QColor(0xFF, 0x80, 0xA0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QPointF(24, 25), 24, 24);
  }
  const QPainterPath h = suitPath(Suit::Hearts, QPointF(24, 25), size);
  QLinearGradient g(0, 25 - size / 2, 0, 25 + size / 2);
  g.setColorAt(0, base.lighter(130));
  g.setColorAt(1, base.darker(115));
  p.setPen(QPen(base.darker(170), 1.4));
  p.setBrush(g);
  p.drawPath(h);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 140));
  // Offsets and radii are fractions of size, so the gloss keeps its place on the heart as it
  // grows.
  p.drawEllipse(QPointF(24 - size * 0.22, 25 - size * 0.2), size * 0.1, size * 0.07);
  const QPointF sparks[4] = {{6, 8}, {42, 8}, {5, 40}, {43, 40}};
  p.setBrush(QColor(0xFF, 0xD5, 0x4A));
  // Frame 1 has no sparks and frame 5 uses all four positions; a higher frame would read past the
  // array.
  for (int i = 0; i < frame - 1; ++i) p.drawPath(starPath(sparks[i], 4.5, 1.8, 4, -90));
}

}  // namespace

// The counts 10, 24 and 5 match the highest frame that each draw function and its labels can
// handle. Raising one means extending the tables behind it first, because they are indexed without
// a check.
void makeSheetsSmall(Output& out) {
  SheetLayout shield{QStringLiteral("shield"), 5, SH, SH, 10, drawShield, shieldLabel};
  writeSheet(out, shield);
  SheetLayout sign{QStringLiteral("sign"), 6, SG, SG, 24, drawSign, signLabel};
  writeSheet(out, sign);
  // The label function yields "1 like", "2 likes" and so on, while the last frame stands for every
  // count from five up.
  SheetLayout hearts{QStringLiteral("likeHearts"), 5, LH, LH, 5, drawLikeHeart,
                   [](int f) { return f == 5 ? QStringLiteral("5 or more likes")
                                             : QStringLiteral("%1 like%2").arg(f).arg(f == 1 ? "" : "s"); }};
  writeSheet(out, hearts);
}

}  // namespace art
