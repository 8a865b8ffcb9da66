// The card sheet: 52 faces (card id order) and 13 backs.
#include "art.h"

#include <QtMath>

namespace art {
namespace {

// Much of the art below uses literal coordinates laid out for this size, such as the court figures
// and the pip rows, so changing these two values alone would not rescale it. The middle of the
// card is (50, 72.5), the point around which the half turns are made.
constexpr double W = 100, H = 145;

// Ids run from 1 to 52, thirteen to a suit, and the cast relies on the enum keeping that suit
// order. Id 13 gives 12 / 13 = 0, diamonds, while id 14 gives 13 / 13 = 1, hearts.
Suit suitOf(int id) { return Suit((id - 1) / 13); }
// Taking 1 off before the remainder and adding it back keeps a king at 13 instead of 0: id 26
// gives 25 % 13 + 1 = 13, and id 27 starts again at 1.
int rankOf(int id) { return (id - 1) % 13 + 1; }  // 1 ace .. 13 king

QString rankText(int k) {
  switch (k) {
    case 1: return QStringLiteral("A");
    case 11: return QStringLiteral("J");
    case 12: return QStringLiteral("Q");
    case 13: return QStringLiteral("K");
    default: return QString::number(k);
  }
}

// The outline follows a rectangle one unit inside the card, so its 1.2 wide stroke reaches out to
// 0.4 and is not cut by the frame's edge. The save and restore matter to the callers, which go on
// to fill shapes with the pen they had before.
void cardBase(QPainter& p, const QColor& fill) {
  p.save();
  p.setPen(QPen(QColor(0, 0, 0, 90), 1.2));
  p.setBrush(fill);
  p.drawRoundedRect(QRectF(1, 1, W - 2, H - 2), 7, 7);
  p.restore();
}

// Draws the index twice, the second time after a half turn of the whole card. Moving to (W, H) and
// rotating by 180 sends (x, y) to (100 - x, 145 - y), so the rank at (12.5, 16) appears again,
// upside down, at (87.5, 129).
void cornerIndex(QPainter& p, int k, Suit s) {
  const QColor c = suitColor(s);
  const QString t = rankText(k);
  const bool ten = (k == 10);
  for (int flip = 0; flip < 2; ++flip) {
    p.save();
    if (flip) {
      p.translate(W, H);
      p.rotate(180);
    }
    // The ten is the one rank with two characters, so it gets a condensed face, a smaller size and
    // a centre one unit further right to fit the same corner.
    drawText(p, t, QPointF(ten ? 13.5 : 12.5, 16), ten ? 19 : 21, c, true,
             ten ? QStringLiteral("DejaVu Sans Condensed") : QStringLiteral("DejaVu Sans"));
    // No pen is set here: the suit is a plain fill because begin() turns the pen off and drawText
    // restores what it found. At size 15 a heart spans x 5 to 20, just reaching the left edge of
    // the court frame.
    p.setBrush(c);
    p.drawPath(suitPath(s, QPointF(12.5, 35), 15));
    p.restore();
  }
}

// Pip centres of the number cards inside the 100 x 145 face.
std::vector<QPointF> pipLayout(int k) {
  // From nine up, the columns move outwards from 35 and 65 to 32 and 68, which leaves more room
  // for the pips in the centre column. The caller also draws those ranks with smaller pips.
  const double L = k >= 9 ? 32 : 35, C = 50, R = k >= 9 ? 68 : 65;
  // Two row grids share the same top and bottom. Ranks up to eight use the middle row at 72.5,
  // while nine and ten divide the height in thirds, with rows at 30, 58.3, 86.7 and 115. The odd
  // pips of seven, eight and ten sit halfway between two rows; for a ten the upper one is at (30 +
  // 58.3) / 2 = 44.2.
  const double y0 = 30, y4 = 115, ym = (y0 + y4) / 2;
  const double y1 = y0 + (y4 - y0) / 3, y2 = y0 + 2 * (y4 - y0) / 3;
  switch (k) {
    case 2: return {{C, y0}, {C, y4}};
    case 3: return {{C, y0}, {C, ym}, {C, y4}};
    case 4: return {{L, y0}, {R, y0}, {L, y4}, {R, y4}};
    case 5: return {{L, y0}, {R, y0}, {C, ym}, {L, y4}, {R, y4}};
    case 6: return {{L, y0}, {R, y0}, {L, ym}, {R, ym}, {L, y4}, {R, y4}};
    case 7: return {{L, y0}, {R, y0}, {C, (y0 + ym) / 2}, {L, ym}, {R, ym}, {L, y4}, {R, y4}};
    case 8:
      return {{L, y0}, {R, y0}, {C, (y0 + ym) / 2}, {L, ym}, {R, ym}, {C, (ym + y4) / 2}, {L, y4}, {R, y4}};
    case 9: return {{L, y0}, {R, y0}, {L, y1}, {R, y1}, {C, ym}, {L, y2}, {R, y2}, {L, y4}, {R, y4}};
    case 10:
      return {{L, y0}, {R, y0}, {C, (y0 + y1) / 2}, {L, y1}, {R, y1},
              {L, y2}, {R, y2}, {C, (y2 + y4) / 2}, {L, y4}, {R, y4}};
  }
  // Aces and courts have no layout; a rank outside 2 to 10 yields an empty list and therefore
  // draws no pips.
  return {};
}

// Moves the origin to the pip's centre before turning, so the pip spins in place. The gradient is
// defined in the turned coordinates too, which means an upside-down pip has its light end at the
// bottom of the card's view. The fill has no outline as long as the caller's pen is off.
void pip(QPainter& p, Suit s, QPointF c, double size, bool flipped) {
  p.save();
  p.translate(c);
  if (flipped) p.rotate(180);
  QLinearGradient g(0, -size / 2, 0, size / 2);
  const QColor base = suitColor(s);
  g.setColorAt(0, base.lighter(135));
  g.setColorAt(1, base);
  p.setBrush(g);
  p.drawPath(suitPath(s, QPointF(0, 0), size));
  p.restore();
}

void drawAce(QPainter& p, Suit s) {
  const QColor c = suitColor(s);
  p.save();
  p.setPen(QPen(mix(c, Qt::white, 0.55), 1.2));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QPointF(W / 2, H / 2), 30, 30);
  p.setPen(QPen(mix(c, Qt::white, 0.75), 0.8, Qt::DashLine));
  p.drawEllipse(QPointF(W / 2, H / 2), 34, 34);
  p.restore();
  // The spade is drawn larger than the other aces, 50 against 44, to leave space for the feather
  // laid over it. The feather has to come after the pip or it would be covered.
  pip(p, s, QPointF(W / 2, H / 2), s == Suit::Spades ? 50 : 44, false);
  if (s == Suit::Spades) {  // the deck's signature card carries the maker's feather
    drawFeather(p, QPointF(W / 2 - 9, H / 2 + 3), QPointF(W / 2 + 10, H / 2 - 12), 6,
                QColor(0xE8, 0xC3, 0x5A), QColor(0xF6, 0xE7, 0xB8));
  }
}

// One half of a court figure, head up, drawn in the rectangle (x 20..80, y 14..72.5).
void courtHalf(QPainter& p, int k, Suit s) {
  const bool red = (s == Suit::Hearts || s == Suit::Diamonds);
  const QColor robe = [&] {
    switch (s) {
      case Suit::Diamonds: return QColor(0xD9, 0x8A, 0x1C);
      case Suit::Hearts: return QColor(0xC0, 0x27, 0x35);
      case Suit::Clubs: return QColor(0x2E, 0x7D, 0x4A);
      case Suit::Spades: return QColor(0x2A, 0x4C, 0x9C);
    }
    // The switch covers the four suits; this return gives the lambda a value for any other number
    // cast to Suit.
    return QColor(Qt::gray);
  }();
  // The trim is chosen to stand out from the robe: blue on the orange and red robes, red on the
  // green and blue ones.
  const QColor trim = red ? QColor(0x24, 0x3E, 0x8C) : QColor(0xC0, 0x27, 0x35);
  const QColor gold(0xF0, 0xB9, 0x2E);
  const QColor skin(0xF6, 0xD2, 0xB0);
  const QColor ink(0x22, 0x22, 0x28);
  const double cx = 50, hy = 40;  // head centre

  // Robe: shoulders reaching the middle line.
  QPainterPath body;
  // The robe ends exactly on y 72.5, the line that a half turn maps onto itself, so the two halves
  // of the figure meet there without a gap. Its bottom edge runs from x 33 to 67, symmetric about
  // 50, which makes both halves join at the same width.
  body.moveTo(33, 72.5);
  body.lineTo(26, 59);
  body.quadTo(28, 52.5, 42, 51);
  body.lineTo(58, 51);
  body.quadTo(72, 52.5, 74, 59);
  body.lineTo(67, 72.5);
  body.closeSubpath();
  QLinearGradient bg(0, 50, 0, 72.5);
  bg.setColorAt(0, robe.lighter(120));
  bg.setColorAt(1, robe.darker(115));
  p.setBrush(bg);
  p.setPen(QPen(ink, 0.8));
  p.drawPath(body);
  p.setPen(QPen(robe.darker(140), 0.9));
  p.drawLine(QPointF(31, 58), QPointF(35.5, 72.5));
  p.drawLine(QPointF(69, 58), QPointF(64.5, 72.5));
  p.setPen(QPen(ink, 0.8));
  // Collar and trim.
  p.setBrush(trim);
  QPainterPath collar;
  collar.moveTo(40, 51);
  collar.lineTo(50, 62);
  collar.lineTo(60, 51);
  collar.closeSubpath();
  p.drawPath(collar);
  p.setPen(QPen(gold, 1.6));
  p.drawLine(QPointF(50, 62), QPointF(50, 72.5));
  // The pen goes off for the white badge and has to stay off for pip(), which would otherwise
  // outline the small suit in gold.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 235));
  p.drawEllipse(QPointF(37, 64), 5.5, 5.5);
  pip(p, s, QPointF(37, 64), 7.5, false);

  // Held item on the right shoulder: sceptre (K), flower (Q), halberd (J).
  p.setPen(QPen(ink, 0.8));
  if (k == 13) {
    p.setBrush(gold);
    p.drawRect(QRectF(63, 48, 2.4, 24.5));
    p.drawEllipse(QPointF(64.2, 47), 3.4, 3.4);
    p.drawPath(starPath(QPointF(64.2, 47), 2.2, 1, 5));
  } else if (k == 12) {
    p.setPen(QPen(QColor(0x2E, 0x7D, 0x4A), 1.3));
    p.drawLine(QPointF(64, 72), QPointF(64, 52));
    p.setPen(QPen(ink, 0.6));
    p.setBrush(red ? QColor(0xF2, 0x6D, 0x8F) : QColor(0x9B, 0x6A, 0xD6));
    for (int i = 0; i < 5; ++i) {
      // Five petals at 72 degree steps. Since y grows downwards, starting at -90 puts the first
      // one straight above the flower's centre, at (64, 47).
      const double a = qDegreesToRadians(i * 72.0 - 90);
      p.drawEllipse(QPointF(64 + 3 * std::cos(a), 50 + 3 * std::sin(a)), 2.3, 2.3);
    }
    p.setBrush(gold);
    p.drawEllipse(QPointF(64, 50), 1.6, 1.6);
  } else {
    p.setPen(QPen(QColor(0x7A, 0x52, 0x2E), 1.5));
    p.drawLine(QPointF(66, 72.5), QPointF(66, 34));
    p.setPen(QPen(ink, 0.6));
    p.setBrush(QColor(0xC9, 0xD1, 0xDA));
    QPainterPath blade;
    blade.moveTo(66, 28);
    blade.lineTo(70, 36);
    blade.quadTo(73, 40, 66, 42);
    blade.closeSubpath();
    p.drawPath(blade);
  }

  // Neck and head.
  p.setPen(QPen(ink, 0.8));
  // The neck is painted first and slightly darker, so the head's lower edge overlaps it and it
  // reads as being in shadow.
  p.setBrush(skin.darker(108));
  p.drawRect(QRectF(46, 46, 8, 6));
  p.setBrush(skin);
  p.drawEllipse(QPointF(cx, hy), 8.5, 10);

  // Hair and face details per rank.
  const QColor hair = (s == Suit::Spades || s == Suit::Clubs) ? QColor(0x4A, 0x32, 0x22)
                                                              : QColor(0xB8, 0x6B, 0x2A);
  p.setBrush(hair);
  if (k == 13) {  // full beard
    QPainterPath beard;
    beard.moveTo(41.6, 40);
    // Two curves between the same end points form a crescent: the first sags to make the chin
    // line, the second returns higher up and leaves the mouth area free. The ends at 41.6 and 58.4
    // lie just inside the head, which spans 41.5 to 58.5 at this height.
    beard.cubicTo(42, 53, 58, 53, 58.4, 40);
    beard.cubicTo(56, 46, 44, 46, 41.6, 40);
    p.drawPath(beard);
    p.setPen(QPen(ink, 0.8));
    p.drawLine(QPointF(47, 45), QPointF(53, 45));
  } else if (k == 12) {  // long hair either side
    QPainterPath h;
    h.moveTo(41.5, 36);
    h.cubicTo(38, 46, 40, 52, 44, 53);
    h.lineTo(44, 40);
    h.closeSubpath();
    h.moveTo(58.5, 36);
    h.cubicTo(62, 46, 60, 52, 56, 53);
    h.lineTo(56, 40);
    h.closeSubpath();
    p.drawPath(h);
    p.setPen(QPen(QColor(0xC0, 0x40, 0x50), 1));
    // Qt measures arc angles in sixteenths of a degree, counter-clockwise from three o'clock. From
    // 200 over 140 degrees follows the bottom of the ellipse, giving a smile, whereas the jack's
    // arcs from 20 over 140 follow the top and give a moustache.
    p.drawArc(QRectF(47, 42, 6, 4), 200 * 16, 140 * 16);
  } else {  // jack: moustache and curls
    p.drawEllipse(QPointF(42.5, 42), 2.2, 3.2);
    p.drawEllipse(QPointF(57.5, 42), 2.2, 3.2);
    p.setPen(QPen(hair.darker(120), 1.1, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(45.5, 43, 4.5, 3), 20 * 16, 140 * 16);
    p.drawArc(QRectF(50, 43, 4.5, 3), 20 * 16, 140 * 16);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawEllipse(QPointF(46.8, 38.5), 1.1, 1.3);
  p.drawEllipse(QPointF(53.2, 38.5), 1.1, 1.3);
  p.setBrush(QColor(0xE8, 0x9A, 0x8A));
  p.drawEllipse(QPointF(44.5, 42.5), 1.6, 1.1);
  p.drawEllipse(QPointF(55.5, 42.5), 1.6, 1.1);

  // Headgear.
  p.setPen(QPen(ink, 0.8));
  if (k == 13) {
    QPainterPath crown;
    crown.moveTo(40.5, 33);
    crown.lineTo(39.5, 20);
    crown.lineTo(45, 26);
    crown.lineTo(50, 17);
    crown.lineTo(55, 26);
    crown.lineTo(60.5, 20);
    crown.lineTo(59.5, 33);
    crown.closeSubpath();
    p.setBrush(gold);
    p.drawPath(crown);
    p.setBrush(trim);
    p.drawEllipse(QPointF(50, 29), 1.8, 1.8);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(50, 17), 1.3, 1.3);
  } else if (k == 12) {
    p.setBrush(hair);
    // Half an ellipse, flat side down at y 36, the height where the long side strands begin, so
    // the two pieces of hair join.
    p.drawChord(QRectF(41.3, 29, 17.4, 14), 0, 180 * 16);
    QPainterPath tiara;
    tiara.moveTo(42, 32);
    tiara.lineTo(44.5, 25.5);
    tiara.lineTo(47, 29);
    tiara.lineTo(50, 22.5);
    tiara.lineTo(53, 29);
    tiara.lineTo(55.5, 25.5);
    tiara.lineTo(58, 32);
    tiara.closeSubpath();
    p.setBrush(gold);
    p.drawPath(tiara);
    p.setBrush(trim);
    p.drawEllipse(QPointF(50, 28), 1.5, 1.5);
  } else {
    QPainterPath cap;
    cap.moveTo(40, 34);
    cap.cubicTo(39, 23, 61, 23, 60, 34);
    cap.closeSubpath();
    p.setBrush(trim);
    p.drawPath(cap);
    p.setBrush(gold);
    p.drawRect(QRectF(40, 32, 20, 2.6));
    // Drawn after the cap and its band so that the feather lies on top of both.
    drawFeather(p, QPointF(36, 20), QPointF(49, 29), 4.2, robe.lighter(130), Qt::white);
  }
}

void drawCourt(QPainter& p, int k, Suit s) {
  const QColor c = suitColor(s);
  const QRectF frame(20, 12, 60, 121);
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xFB, 0xF4, 0xE2));
  p.drawRect(frame);
  // Set before either half is drawn, so nothing of the figures spills over the frame into the
  // corner indexes. The frame is symmetric about the card's centre, and the clip therefore suits
  // the turned half as well.
  p.setClipRect(frame);
  courtHalf(p, k, s);
  // The same half turn as in cornerIndex: the second figure is the first one rotated about (50,
  // 72.5), with the line y 72.5 staying where it is.
  p.translate(W, H);
  p.rotate(180);
  courtHalf(p, k, s);
  p.restore();
  // The border and middle line come after both halves and outside their clip, which would cut away
  // the outer half of the border's stroke. The middle line also covers the seam between the
  // figures.
  p.save();
  p.setPen(QPen(mix(c, Qt::white, 0.2), 1.1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(frame);
  p.setPen(QPen(QColor(0xF0, 0xB9, 0x2E), 0.8));
  p.drawLine(QPointF(20, 72.5), QPointF(80, 72.5));
  p.restore();
  // A suit pip in the frame's top-right and bottom-left corner.
  pip(p, s, QPointF(73.5, 19.5), 8, false);
  pip(p, s, QPointF(26.5, 125.5), 8, true);
}

// One back design: the background gradient runs from a to b, b darkened also colours the
// medallion, and pattern selects a case in backPattern.
struct BackStyle {
  QColor a, b;
  int pattern;
};

// Indexed by design number, and the size must match the remainder taken in drawCardBack. The order
// fixes which sheet frame shows which back: entry 0 is frame 53 and entry 12 is frame 65.
const BackStyle kBacks[13] = {
    {QColor(0xB3, 0x1B, 0x2E), QColor(0x7A, 0x0E, 0x1C), 0},   // crimson lattice
    {QColor(0x1F, 0x4E, 0x9C), QColor(0x10, 0x2A, 0x5E), 1},   // navy diamonds
    {QColor(0x1E, 0x7A, 0x48), QColor(0x0E, 0x48, 0x2A), 2},   // green dots
    {QColor(0x6B, 0x3F, 0xA0), QColor(0x3C, 0x1F, 0x66), 3},   // purple waves
    {QColor(0x12, 0x8C, 0x8C), QColor(0x07, 0x55, 0x58), 4},   // teal chevrons
    {QColor(0xE0, 0x7A, 0x1F), QColor(0x9E, 0x45, 0x0C), 5},   // orange tartan
    {QColor(0x3A, 0x3F, 0x4A), QColor(0x1C, 0x1F, 0x26), 6},   // charcoal stars
    {QColor(0x2C, 0x6F, 0xD6), QColor(0x17, 0x3F, 0x8A), 7},   // royal scales
    {QColor(0x8E, 0x1F, 0x5A), QColor(0x55, 0x0E, 0x34), 8},   // plum rays
    {QColor(0x9C, 0x7A, 0x2A), QColor(0x5E, 0x47, 0x12), 9},   // bronze checks
    {QColor(0xD2, 0x3F, 0x7E), QColor(0x8A, 0x1E, 0x4C), 10},  // rose rings
    {QColor(0x55, 0x6B, 0x7A), QColor(0x2E, 0x3C, 0x46), 11},  // slate hexes
    {QColor(0x6E, 0x7F, 0x22), QColor(0x3E, 0x4A, 0x0E), 12},  // olive stripes
};

// Fills r with one of thirteen line or shape patterns. Most loops run past the rectangle and leave
// the trimming to the clip, so their bounds only have to be large enough: drawCardBack passes 84 x
// 129 units. Cases that fill shapes switch the default pen off first. A number outside 0 to 12
// draws nothing.
void backPattern(QPainter& p, const QRectF& r, int pattern, const QColor& line) {
  p.save();
  p.setClipRect(r);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(line, 1.1));
  const QPointF c = r.center();
  switch (pattern) {
    case 0:
      // Each step adds one line for either diagonal. Offsets to about 200 either way cover the
      // area with room to spare, because a 45 degree line can only touch it while t is within 42 +
      // 64.5 = 106.5 of the centre.
      for (double t = -200; t < 200; t += 9) {
        p.drawLine(QPointF(c.x() + t - 150, c.y() - 150), QPointF(c.x() + t + 150, c.y() + 150));
        p.drawLine(QPointF(c.x() + t + 150, c.y() - 150), QPointF(c.x() + t - 150, c.y() + 150));
      }
      break;
    case 1:
      for (double s = 6; s < 140; s += 8) {
        QPolygonF d;
        d << QPointF(c.x(), c.y() - s * 1.35) << QPointF(c.x() + s, c.y())
          << QPointF(c.x(), c.y() + s * 1.35) << QPointF(c.x() - s, c.y());
        p.drawPolygon(d);
      }
      break;
    case 2:
      p.setPen(Qt::NoPen);
      p.setBrush(line);
      // Odd rows shift by 3.5, half the column step of 7, which staggers the dots.
      for (int row = 0; row < 30; ++row)
        for (int col = 0; col < 20; ++col)
          p.drawEllipse(QPointF(r.left() + col * 7 + (row % 2) * 3.5, r.top() + row * 6), 1.6, 1.6);
      break;
    case 3:
      for (double y = r.top() - 4; y < r.bottom() + 6; y += 6) {
        QPainterPath w;
        w.moveTo(r.left() - 6, y);
        // Each curve spans 12 units and starts where the last one ended at the same height. Its
        // control points lie 3 above and 3 below that height, so the pieces join into a smooth
        // wave.
        for (double x = r.left() - 6; x < r.right() + 12; x += 12)
          w.cubicTo(x + 3, y - 3, x + 9, y + 3, x + 12, y);
        p.drawPath(w);
      }
      break;
    case 4:
      p.setPen(QPen(line, 1.6));
      for (double y = r.top() - 10; y < r.bottom() + 10; y += 8) {
        QPainterPath w;
        w.moveTo(r.left() - 6, y);
        for (double x = r.left() - 6; x < r.right() + 12; x += 12) {
          w.lineTo(x + 6, y - 5);
          w.lineTo(x + 12, y);
        }
        p.drawPath(w);
      }
      break;
    case 5: {
      QColor l2 = line;
      // The broad bands are fainter than the thin lines, and where bands cross, the two
      // translucent layers add up to give the woven look.
      l2.setAlphaF(line.alphaF() * 0.6);
      for (double x = r.left(); x < r.right(); x += 14) {
        p.fillRect(QRectF(x, r.top(), 4, r.height()), l2);
        p.fillRect(QRectF(x + 7, r.top(), 1, r.height()), line);
      }
      for (double y = r.top(); y < r.bottom(); y += 14) {
        p.fillRect(QRectF(r.left(), y, r.width(), 4), l2);
        p.fillRect(QRectF(r.left(), y + 7, r.width(), 1), line);
      }
      break;
    }
    case 6:
      p.setPen(Qt::NoPen);
      p.setBrush(line);
      for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 9; ++col)
          p.drawPath(starPath(QPointF(r.left() + 4 + col * 10 + (row % 2) * 5, r.top() + 4 + row * 9),
                              3, 1.3, 5));
      break;
    case 7:
      for (int row = 0; row < 30; ++row)
        for (int col = -1; col < 12; ++col) {
          const double x = r.left() + col * 9 + (row % 2) * 4.5, y = r.top() + row * 5;
          p.drawArc(QRectF(x, y - 4.5, 9, 9), 180 * 16, 180 * 16);
        }
      break;
    case 8:
      p.setPen(Qt::NoPen);
      p.setBrush(line);
      // Stepping by two paints every other 10 degree wedge, giving 18 rays with gaps of the same
      // width. The length of 200 is well past the corners, which are about 77 units from the
      // centre.
      for (int i = 0; i < 36; i += 2) {
        QPainterPath ray;
        ray.moveTo(c);
        const double a1 = qDegreesToRadians(i * 10.0), a2 = qDegreesToRadians((i + 1) * 10.0);
        ray.lineTo(c + QPointF(200 * std::cos(a1), 200 * std::sin(a1)));
        ray.lineTo(c + QPointF(200 * std::cos(a2), 200 * std::sin(a2)));
        ray.closeSubpath();
        p.drawPath(ray);
      }
      break;
    case 9:
      p.setPen(Qt::NoPen);
      p.setBrush(line);
      for (int row = 0; row < 30; ++row)
        for (int col = 0; col < 20; ++col)
          if ((row + col) % 2 == 0) p.drawRect(QRectF(r.left() + col * 6, r.top() + row * 6, 6, 6));
      break;
    case 10:
      for (int row = 0; row < 14; ++row)
        for (int col = 0; col < 8; ++col) {
          // Rows are 10.4 apart, close to 12 times 0.866, so neighbouring rings are about 12 units
          // apart in each direction.
          const QPointF q(r.left() + col * 12 + (row % 2) * 6, r.top() + row * 10.4);
          p.drawEllipse(q, 5, 5);
          p.drawEllipse(q, 2, 2);
        }
      break;
    case 11:
      for (int row = 0; row < 20; ++row)
        for (int col = 0; col < 10; ++col) {
          const QPointF q(r.left() + col * 10.4 + (row % 2) * 5.2, r.top() + row * 9);
          QPolygonF hex;
          for (int i = 0; i < 6; ++i) {
            // The 30 degree offset makes the hexagons stand on a point. Each is 2 x 5.6 x cos 30 =
            // 9.7 wide, a little under the column step of 10.4.
            const double a = qDegreesToRadians(60.0 * i + 30);
            hex << q + QPointF(5.6 * std::cos(a), 5.6 * std::sin(a));
          }
          p.drawPolygon(hex);
        }
      break;
    case 12:
      p.setPen(Qt::NoPen);
      p.setBrush(line);
      for (double x = r.left(); x < r.right(); x += 6) p.drawRect(QRectF(x, r.top(), 2.5, r.height()));
      break;
  }
  p.restore();
}

}  // namespace

// Both tables follow the id order, ranks from ace to king and suits as in the enum, so they must
// change along with it. Ids have to be within 1 to 52, since the arrays are indexed without a
// check: id 40 gives 39 / 13 = 3 and rank 1, "ace of spades".
QString cardName(int id) {
  static const char* ranks[] = {"ace", "2", "3", "4", "5", "6", "7", "8", "9", "10", "jack", "queen", "king"};
  static const char* suits[] = {"diamonds", "hearts", "clubs", "spades"};
  return QStringLiteral("%1 of %2").arg(QLatin1String(ranks[rankOf(id) - 1]),
                                         QLatin1String(suits[(id - 1) / 13]));
}

void drawCardFace(QPainter& p, int id) {
  const Suit s = suitOf(id);
  const int k = rankOf(id);
  cardBase(p, QColor(0xFF, 0xFD, 0xF7));
  cornerIndex(p, k, s);
  if (k == 1) {
    drawAce(p, s);
  } else if (k >= 11) {
    drawCourt(p, k, s);
  } else {
    // Pips below the middle are turned upside down. The extra 1 keeps the middle row, at exactly
    // 72.5, upright without depending on an exact comparison of doubles.
    for (const QPointF& c : pipLayout(k)) pip(p, s, c, k >= 9 ? 17 : 21, c.y() > H / 2 + 1);
  }
}

void drawCardBack(QPainter& p, int design) {
  // The remainder wraps numbers from 13 up back into the table; a negative design would still
  // index before its start.
  const BackStyle& st = kBacks[design % 13];
  cardBase(p, Qt::white);
  const QRectF inner(6, 6, W - 12, H - 12);
  QLinearGradient g(inner.topLeft(), inner.bottomRight());
  g.setColorAt(0, st.a);
  g.setColorAt(1, st.b);
  p.save();
  p.setBrush(g);
  // Relies on the pen being off, as begin() leaves it and cardBase restores it; the white line is
  // drawn separately, after the pattern, so that it stays clear of it.
  p.drawRoundedRect(inner, 4, 4);
  backPattern(p, inner.adjusted(2, 2, -2, -2), st.pattern, QColor(255, 255, 255, 60));
  p.setPen(QPen(QColor(255, 255, 255, 200), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(inner.adjusted(2.5, 2.5, -2.5, -2.5), 3, 3);
  // Medallion with the maker's feather and the game's initial.
  const QPointF c = inner.center();
  p.setPen(QPen(QColor(255, 255, 255, 230), 1.6));
  p.setBrush(st.b.darker(115));
  p.drawEllipse(c, 22, 22);
  p.setPen(QPen(QColor(0xF0, 0xC8, 0x5A), 1));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(c, 18.5, 18.5);
  drawText(p, QStringLiteral("C"), c + QPointF(-1, 0), 26, QColor(255, 255, 255, 240), true,
           QStringLiteral("DejaVu Serif"));
  drawFeather(p, c + QPointF(9, -16), c + QPointF(-3, 14), 5.5, QColor(0xF0, 0xC8, 0x5A),
              QColor(0xFF, 0xF4, 0xD0));
  // Corner suits, one of each.
  const Suit corners[4] = {Suit::Spades, Suit::Hearts, Suit::Clubs, Suit::Diamonds};
  const QPointF at[4] = {inner.topLeft() + QPointF(10, 10), inner.topRight() + QPointF(-10, 10),
                         inner.bottomRight() + QPointF(-10, -10), inner.bottomLeft() + QPointF(10, -10)};
  p.setPen(QPen(st.b.darker(130), 0.6));
  p.setBrush(QColor(255, 255, 255, 220));
  for (int i = 0; i < 4; ++i) p.drawPath(suitPath(corners[i], at[i], 9));
  p.restore();
}

// Five rows of thirteen: each suit fills one row in id order and the backs fill the last. The
// frame number doubles as the card id up to 52, and from 53 on the back's design is the frame
// number minus 53.
void makeCards(Output& out) {
  SheetLayout layout;
  layout.name = QStringLiteral("cardSheet");
  layout.columns = 13;
  layout.frameW = W;
  layout.frameH = H;
  layout.count = 65;
  layout.draw = [](QPainter& p, int f) {
    if (f <= 52) drawCardFace(p, f);
    else drawCardBack(p, f - 53);
  };
  layout.label = [](int f) {
    if (f <= 52) return cardName(f);
    // Frames 53 to 61 are numbered as decks 1 to 9, and the remaining four, 62 to 65, as spares 1
    // to 4.
    if (f <= 61) return QStringLiteral("card back, deck %1").arg(f - 52);
    return QStringLiteral("spare card back %1 (never shown)").arg(f - 61);
  };
  writeSheet(out, layout);
}

}  // namespace art
