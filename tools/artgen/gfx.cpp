// Logos, buttons, badges and icons.
#include "art.h"

#include <QtMath>

namespace art {
namespace {

const QColor kInk(0x26, 0x22, 0x24);
const QColor kGold(0xF0, 0xBE, 0x3A);

using Glyph = std::function<void(QPainter&, QPointF centre, double r)>;

// A round button with a white ring; the pressed look sits lower, darker, with less shadow.
QImage roundButton(double w, double h, const QColor& base, const Glyph& glyph, bool pressed) {
  // The radius leaves 1.5 px above the white ring and 3 px of height for the shadow. With w = h =
  // 60, r is min(60, 57) / 2 - 1.5 = 27 and the raised centre sits at y = 28.5. The shadow centre
  // is 3 lower, so its bottom edge is at 58.5, still inside the canvas. Raising the shadow offset
  // needs a matching change to the h - 3 term.
  QImage img = canvas(w, h);
  QPainter p;
  begin(p, img);
  const double r = std::min(w, h - 3) / 2 - 1.5;
  const QPointF c(w / 2, r + 1.5 + (pressed ? 1.8 : 0));
  p.setBrush(QColor(0, 0, 0, pressed ? 50 : 80));
  // Pressing moves the face down by 1.8 but the shadow up from 3 to 2.6, so the visible gap
  // between them shrinks from 3 px to 0.8 px. That is what makes the button look pushed in.
  p.drawEllipse(QPointF(w / 2, r + 1.5 + (pressed ? 2.6 : 3)), r, r);
  p.setBrush(Qt::white);
  p.drawEllipse(c, r, r);
  const QColor body = pressed ? base.darker(125) : base;
  // The light spot is up and to the left of the centre. The far edge of the body is about 0.54r +
  // 0.84r = 1.38r from it, short of the 1.5r gradient radius, so the darkest stop is approached
  // but not reached.
  QRadialGradient g(c + QPointF(-r * 0.3, -r * 0.45), r * 1.5);
  g.setColorAt(0, body.lighter(145));
  g.setColorAt(0.55, body);
  g.setColorAt(1, body.darker(140));
  p.setBrush(g);
  p.drawEllipse(c, r * 0.84, r * 0.84);
  // Gloss on the upper half.
  QLinearGradient gl(0, c.y() - r * 0.8, 0, c.y());
  // The gloss is fully transparent at the button's centre line, so the lower edge of its ellipse,
  // 0.02r below that line, leaves no visible seam.
  gl.setColorAt(0, QColor(255, 255, 255, pressed ? 60 : 110));
  gl.setColorAt(1, QColor(255, 255, 255, 0));
  p.setBrush(gl);
  p.drawEllipse(QRectF(c.x() - r * 0.62, c.y() - r * 0.78, r * 1.24, r * 0.8));
  // The glyph gets the radius of the coloured body, not of the ring, and sizes everything from it.
  // It shares the moved centre, so it sinks with the face. It is drawn last and the painter ends
  // right after, so a glyph may change pen and brush without restoring them.
  glyph(p, c, r * 0.84);
  p.end();
  return img;
}

// Renders the same button twice and tells the results apart by one letter after the stem:
// "acceptBtn" gives gfx/acceptBtnD.png for the raised look and gfx/acceptBtnO.png for the pressed
// one.
void buttonPair(Output& out, const QString& name, double w, double h, const QColor& base,
                const Glyph& glyph) {
  out.save(roundButton(w, h, base, glyph, false), QStringLiteral("gfx/%1D.png").arg(name));
  out.save(roundButton(w, h, base, glyph, true), QStringLiteral("gfx/%1O.png").arg(name));
}

QPen whitePen(double w) { return QPen(Qt::white, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// Like the other glyphs, this works in fractions of r around c, so one drawing serves every button
// size. The round caps and joins add half the pen width, 0.13r, beyond the listed points.
void glyphCheck(QPainter& p, QPointF c, double r) {
  p.setPen(whitePen(r * 0.26));
  p.setBrush(Qt::NoBrush);
  p.drawPolyline(QPolygonF() << c + QPointF(-r * 0.45, 0) << c + QPointF(-r * 0.1, r * 0.36)
                             << c + QPointF(r * 0.48, -r * 0.34));
}
void glyphCross(QPainter& p, QPointF c, double r) {
  p.setPen(whitePen(r * 0.26));
  const double k = r * 0.36;
  p.drawLine(c + QPointF(-k, -k), c + QPointF(k, k));
  p.drawLine(c + QPointF(k, -k), c + QPointF(-k, k));
}
void glyphChat(QPainter& p, QPointF c, double r) {
  QPainterPath b;
  b.addRoundedRect(QRectF(c.x() - r * 0.55, c.y() - r * 0.45, r * 1.1, r * 0.75), r * 0.22, r * 0.22);
  QPainterPath t;
  t.moveTo(c + QPointF(-r * 0.3, r * 0.25));
  t.lineTo(c + QPointF(-r * 0.4, r * 0.58));
  t.lineTo(c + QPointF(r * 0.02, r * 0.25));
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  // The tail starts 0.05r above the lower edge of the box so that the two shapes overlap. Uniting
  // them makes one solid outline; two overlapping subpaths under the default odd-even fill would
  // leave a hole there.
  p.drawPath(b.united(t));
  // The same blue as the chatBtn base in makeButtons, which makes the dots look punched through
  // the bubble. Change both together.
  p.setBrush(QColor(0x2F, 0x80, 0xED));
  for (int i = -1; i <= 1; ++i) p.drawEllipse(c + QPointF(i * r * 0.27, -r * 0.08), r * 0.08, r * 0.08);
}
void glyphPeople(QPainter& p, QPointF c, double r) {
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 170));
  // s is -1 and then +1, giving a mirrored pair of side figures. They are translucent and drawn
  // before the solid middle figure, which then overlaps their inner edges.
  for (int s = -1; s <= 1; s += 2) {
    p.drawEllipse(c + QPointF(s * r * 0.38, -r * 0.2), r * 0.16, r * 0.16);
    // Qt measures these angles in sixteenths of a degree, counter-clockwise from three o'clock. 0
    // to 180 * 16 keeps the upper half of the ellipse, so only half of the rectangle's height
    // shows as shoulders.
    p.drawChord(QRectF(c.x() + s * r * 0.38 - r * 0.26, c.y() - r * 0.02, r * 0.52, r * 0.6), 0, 180 * 16);
  }
  p.setBrush(Qt::white);
  p.drawEllipse(c + QPointF(0, -r * 0.25), r * 0.21, r * 0.21);
  p.drawChord(QRectF(c.x() - r * 0.36, c.y() + 0.0, r * 0.72, r * 0.8), 0, 180 * 16);
}
void glyphList(QPainter& p, QPointF c, double r) {
  p.setPen(whitePen(r * 0.15));
  for (int i = -1; i <= 1; ++i) {
    const double y = c.y() + i * r * 0.3;
    // A point drawn with a round-capped pen comes out as a disc as wide as the pen, here 0.15r,
    // which makes the bullet.
    p.drawPoint(QPointF(c.x() - r * 0.42, y));
    p.drawLine(QPointF(c.x() - r * 0.18, y), QPointF(c.x() + r * 0.45, y));
  }
}
void glyphMenu(QPainter& p, QPointF c, double r) {
  p.setPen(whitePen(r * 0.16));
  for (int i = -1; i <= 1; ++i)
    p.drawLine(QPointF(c.x() - r * 0.42, c.y() + i * r * 0.3), QPointF(c.x() + r * 0.42, c.y() + i * r * 0.3));
}
void glyphUp(QPainter& p, QPointF c, double r) {
  p.setPen(whitePen(r * 0.22));
  // The shaft stops at -0.38r, short of the tip at -0.45r, so its round cap does not poke out
  // above the arrow head.
  p.drawLine(c + QPointF(0, r * 0.45), c + QPointF(0, -r * 0.38));
  p.drawLine(c + QPointF(0, -r * 0.45), c + QPointF(-r * 0.36, -r * 0.08));
  p.drawLine(c + QPointF(0, -r * 0.45), c + QPointF(r * 0.36, -r * 0.08));
}
void glyphSmile(QPainter& p, QPointF c, double r) {
  p.setPen(QPen(QColor(0x5A, 0x3A, 0x00), r * 0.1));
  p.setBrush(QColor(0xFF, 0xE0, 0x6A));
  p.drawEllipse(c, r * 0.58, r * 0.58);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x4A, 0x2E, 0x00));
  p.drawEllipse(c + QPointF(-r * 0.2, -r * 0.15), r * 0.08, r * 0.11);
  p.drawEllipse(c + QPointF(r * 0.2, -r * 0.15), r * 0.08, r * 0.11);
  p.setPen(QPen(QColor(0x4A, 0x2E, 0x00), r * 0.09, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  // Runs counter-clockwise from 200 to 340 degrees, passing 270 at the bottom, so the curve opens
  // upwards as a smile.
  p.drawArc(QRectF(c.x() - r * 0.3, c.y() - r * 0.15, r * 0.6, r * 0.45), 200 * 16, 140 * 16);
}
void glyphTrash(QPainter& p, QPointF c, double r) {
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  QPainterPath bin;
  bin.moveTo(c + QPointF(-r * 0.34, -r * 0.2));
  bin.lineTo(c + QPointF(r * 0.34, -r * 0.2));
  bin.lineTo(c + QPointF(r * 0.26, r * 0.5));
  bin.lineTo(c + QPointF(-r * 0.26, r * 0.5));
  bin.closeSubpath();
  p.drawPath(bin);
  p.drawRoundedRect(QRectF(c.x() - r * 0.45, c.y() - r * 0.38, r * 0.9, r * 0.13), r * 0.05, r * 0.05);
  p.drawRoundedRect(QRectF(c.x() - r * 0.14, c.y() - r * 0.5, r * 0.28, r * 0.16), r * 0.05, r * 0.05);
  p.setPen(QPen(QColor(0xC0, 0x30, 0x30), r * 0.07, Qt::SolidLine, Qt::RoundCap));
  // The slats lean with the sides of the bin: the outer ones go from 0.14r at the top to 0.12r at
  // the bottom, as the bin itself narrows from 0.34r to 0.26r.
  for (int i = -1; i <= 1; ++i) p.drawLine(c + QPointF(i * r * 0.14, -r * 0.08), c + QPointF(i * r * 0.12, r * 0.4));
}

// The maker's mark: four aces fanned behind a golden quill.
void brandMark(QPainter& p, QPointF c, double cardH) {
  // Cards are drawn in a space of 100 x 145 units, so s turns those units into the requested card
  // height.
  const double s = cardH / 145.0;
  const int aces[4] = {27, 14, 1, 40};  // clubs, hearts, diamonds, spades
  for (int i = 0; i < 4; ++i) {
    p.save();
    // Read the transforms from the bottom up: the card is scaled, shifted so that the point 92%
    // down its centre line is the origin, turned, then placed 0.42 cardH below c. As 0.92 - 0.42 =
    // 0.5, an unturned card would be centred on c. Swapping the rotation and the shift would turn
    // the cards about a corner instead of fanning them.
    p.translate(c + QPointF(0, cardH * 0.42));
    // The angles are -27, -9, 9 and 27 degrees, symmetric about the vertical. A different number
    // of cards needs a new start and step.
    p.rotate(-27 + i * 18);
    p.translate(-50 * s, -145 * s * 0.92);
    p.scale(s, s);
    p.setBrush(QColor(0, 0, 0, 50));
    p.drawRoundedRect(QRectF(2, 3, 100, 145), 7, 7);
    drawCardFace(p, aces[i]);
    p.restore();
  }
  // Drawn after the loop so that the quill lies over the cards, with its ends given relative to c
  // and scaled by cardH like the rest of the mark.
  drawFeather(p, c + QPointF(cardH * 0.5, -cardH * 0.62), c + QPointF(-cardH * 0.38, cardH * 0.5),
              cardH * 0.2, kGold, QColor(0xFF, 0xF4, 0xD0));
}

// Paints the same path three times from back to front: a wide, shifted, half-transparent stroke as
// shadow, a narrower outline, then the gradient fill. The caller's pen and brush are put back at
// the end.
void wordmark(QPainter& p, const QString& text, QPointF c, double size, const QColor& top,
              const QColor& bottom, const QColor& outline) {
  const QPainterPath path = textPath(text, QStringLiteral("DejaVu Serif"), size, true, c);
  p.save();
  p.setPen(QPen(QColor(0, 0, 0, 90), size * 0.16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(path.translated(0, size * 0.06));
  // A stroke is centred on the path, so half of it falls inside the letters. The fill painted
  // afterwards covers that half: at size 68 the pen is 8.16 wide and about 4.1 remains visible
  // around each letter.
  p.setPen(QPen(outline, size * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(path);
  const QRectF b = path.boundingRect();
  // The gradient runs over the real bounds of the text rather than over size, so both end colours
  // are reached whatever letters are used.
  QLinearGradient g(0, b.top(), 0, b.bottom());
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawPath(path);
  p.restore();
}

void makeLogos(Output& out) {
  {  // brand logo 384 x 306
    QImage img = canvas(384, 306);
    QPainter p;
    begin(p, img);
    QRadialGradient halo(QPointF(192, 122), 120);
    halo.setColorAt(0, QColor(0xFF, 0xE0, 0x90, 90));
    halo.setColorAt(1, QColor(0xFF, 0xE0, 0x90, 0));
    // Filling the whole canvas leaves no visible edge, because beyond the 120 px radius the
    // gradient continues with its last stop, which is fully transparent.
    p.fillRect(QRectF(0, 0, 384, 306), halo);
    brandMark(p, QPointF(192, 112), 150);
    wordmark(p, QStringLiteral("Corvane"), QPointF(192, 240), 68, QColor(0xFF, 0xE6, 0x9A),
             QColor(0xE0, 0x9A, 0x1E), QColor(0x3A, 0x1E, 0x10));
    drawText(p, QStringLiteral("QUILLMERE GAMES"), QPointF(192, 289), 17, QColor(0xF4, 0xE8, 0xD0), true,
             QStringLiteral("DejaVu Sans"), QColor(0x3A, 0x1E, 0x10), 3);
    // Painting has to be finished before the image is handed over for saving; each block in these
    // functions ends its painter first.
    p.end();
    out.save(img, QStringLiteral("gfx/quillmereLogo.png"));
  }
  {  // home header logo 262 x 55
    QImage img = canvas(262, 55);
    QPainter p;
    begin(p, img);
    brandMark(p, QPointF(30, 28), 36);
    wordmark(p, QStringLiteral("Corvane"), QPointF(158, 28), 40, Qt::white, QColor(0xFF, 0xD8, 0x7A),
             QColor(0x2A, 0x18, 0x10));
    p.end();
    out.save(img, QStringLiteral("gfx/homeLogo.png"));
  }
  {  // card stack 320 x 320: a deck with a fanned hand in front of it
    QImage img = canvas(320, 320);
    QPainter p;
    begin(p, img);
    for (int i = 0; i < 6; ++i) {
      p.save();
      // Each card lies a little further left and up than the one before, from (112, 14) for the
      // first to (104, 5) for the last, so the last one painted is the top of the deck.
      p.translate(112 - i * 1.6, 14 - i * 1.8);
      p.rotate(6);
      p.setBrush(QColor(0, 0, 0, 40));
      p.drawRoundedRect(QRectF(2, 3, 100, 145), 7, 7);
      drawCardBack(p, 0);
      p.restore();
    }
    // The numbers fit blocks of 13 per suit with the ace first: 23 is 14 + 9, the ten of hearts,
    // and 37 is 27 + 10, the jack of clubs.
    const int hand[5] = {40, 14, 1, 37, 23};  // A spades, A hearts, A diamonds, J clubs, 10 hearts
    for (int i = 0; i < 5; ++i) {
      p.save();
      p.translate(160, 302);
      p.rotate(-32 + i * 16);
      // The card's top edge goes 200 above the pivot and its bottom edge 55 above it. Turning
      // about a point outside the card spreads the hand wider than in brandMark, where the pivot
      // lies within the card. The middle card covers y = 102 to 247.
      p.translate(-50, -200);
      p.setBrush(QColor(0, 0, 0, 60));
      p.drawRoundedRect(QRectF(2, 3, 100, 145), 7, 7);
      drawCardFace(p, hand[i]);
      p.restore();
    }
    p.end();
    out.save(img, QStringLiteral("gfx/cardStack.png"));
  }
}

// In every row h - 3 is no larger than w, so the height decides the button's radius: 63 x 64 gives
// 61 / 2 - 1.5 = 29. Each row writes two images through buttonPair.
void makeButtons(Output& out) {
  buttonPair(out, QStringLiteral("acceptBtn"), 60, 60, QColor(0x3C, 0xB0, 0x44), glyphCheck);
  buttonPair(out, QStringLiteral("cancelBtn"), 63, 64, QColor(0xE0, 0x3A, 0x30), glyphCross);
  buttonPair(out, QStringLiteral("chatBtn"), 63, 64, QColor(0x2F, 0x80, 0xED), glyphChat);
  buttonPair(out, QStringLiteral("chatOptionsBtn"), 50, 52, QColor(0x8A, 0x4A, 0xD0), glyphPeople);
  buttonPair(out, QStringLiteral("listButton"), 50, 52, QColor(0xF0, 0x8A, 0x1E), glyphList);
  buttonPair(out, QStringLiteral("menuBtn"), 63, 64, QColor(0x3A, 0x48, 0x60), glyphMenu);
  buttonPair(out, QStringLiteral("moveUpBtn"), 52, 54, QColor(0x14, 0x9C, 0x9C), glyphUp);
  buttonPair(out, QStringLiteral("signBtn"), 63, 64, QColor(0xF2, 0xA6, 0x1E), glyphSmile);
  buttonPair(out, QStringLiteral("trashBtn"), 50, 53, QColor(0xC8, 0x30, 0x30), glyphTrash);
}

// Draws a cup in any rectangle, which lets the badge, the notification tile and the icon share it
// at different sizes. Pen widths, corner radii and the star depend on the width alone, so the star
// is not stretched when the rectangle is not square.
void trophyShape(QPainter& p, QRectF r, const QColor& metal) {
  const double w = r.width(), h = r.height(), x = r.left(), y = r.top();
  // Maps fractions of the rectangle to painter coordinates: in a 64 x 65 box at (3, 3), P(0.5,
  // 0.28) is (35, 21.2).
  auto P = [&](double u, double v) { return QPointF(x + u * w, y + v * h); };
  p.setPen(QPen(metal.darker(170), w * 0.025, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  QPen handle(metal.darker(115), w * 0.07, Qt::SolidLine, Qt::RoundCap);
  p.setPen(handle);
  // The left handle sweeps from 90 to 270 degrees, the left half of its ellipse; the right one
  // sweeps from 270 through 0 to 90. They come before the cup so that its body covers them where
  // they meet.
  p.drawArc(QRectF(P(0.04, 0.1), P(0.34, 0.48)), 90 * 16, 180 * 16);
  p.drawArc(QRectF(P(0.66, 0.1), P(0.96, 0.48)), 270 * 16, 180 * 16);
  p.setPen(QPen(metal.darker(170), w * 0.025, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // A sideways gradient, light on the left and dark on the right, makes the metal look round. The
  // brush stays set for the cup, the stem and the plate, until the brown base replaces it.
  QLinearGradient g(P(0.2, 0), P(0.8, 0));
  g.setColorAt(0, metal.lighter(130));
  g.setColorAt(0.45, metal);
  g.setColorAt(1, metal.darker(130));
  p.setBrush(g);
  QPainterPath cup;
  cup.moveTo(P(0.18, 0.06));
  cup.lineTo(P(0.82, 0.06));
  cup.cubicTo(P(0.82, 0.46), P(0.66, 0.58), P(0.5, 0.6));
  cup.cubicTo(P(0.34, 0.58), P(0.18, 0.46), P(0.18, 0.06));
  p.drawPath(cup);
  p.drawRect(QRectF(P(0.44, 0.6), P(0.56, 0.74)));
  p.drawRoundedRect(QRectF(P(0.28, 0.74), P(0.72, 0.84)), w * 0.03, w * 0.03);
  p.setBrush(QColor(0x6A, 0x3A, 0x1A));
  p.drawRoundedRect(QRectF(P(0.22, 0.84), P(0.78, 0.96)), w * 0.03, w * 0.03);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 200));
  p.drawPath(starPath(P(0.5, 0.28), w * 0.13, w * 0.055, 5));
}

void makeBadges(Output& out) {
  {
    QImage img = canvas(70, 71);
    QPainter p;
    begin(p, img);
    trophyShape(p, QRectF(3, 3, 64, 65), QColor(0xF2, 0xB8, 0x2A));
    p.end();
    out.save(img, QStringLiteral("gfx/trophy.png"));
  }
  {  // grey chevron
    QImage img = canvas(32, 32);
    QPainter p;
    begin(p, img);
    p.setPen(QPen(QColor(0x8A, 0x90, 0x9A), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF() << QPointF(11, 6) << QPointF(22, 16) << QPointF(11, 26));
    p.end();
    out.save(img, QStringLiteral("gfx/moreIcon.png"));
  }
  {  // padlock
    QImage img = canvas(40, 40);
    QPainter p;
    begin(p, img);
    p.setPen(QPen(QColor(0x9A, 0xA4, 0xB4), 4.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // The shackle is the upper half of an ellipse that ends at y = 15. The two short legs carry it
    // down to 19, and the body, painted afterwards from y = 17, hides their ends.
    p.drawArc(QRectF(11, 4, 18, 22), 0, 180 * 16);
    p.drawLine(QPointF(11, 15), QPointF(11, 19));
    p.drawLine(QPointF(29, 15), QPointF(29, 19));
    QLinearGradient g(0, 17, 0, 37);
    g.setColorAt(0, QColor(0xFF, 0xD0, 0x4A));
    g.setColorAt(1, QColor(0xD8, 0x90, 0x10));
    p.setPen(QPen(QColor(0x7A, 0x4A, 0x00), 1.4));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(6, 17, 28, 20), 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x5A, 0x34, 0x00));
    p.drawEllipse(QPointF(20, 25), 3, 3);
    p.drawRect(QRectF(18.8, 26, 2.4, 6));
    p.end();
    out.save(img, QStringLiteral("gfx/lock.png"));
  }
  const QColor medals[3] = {QColor(0xF2, 0xB8, 0x2A), QColor(0xB8, 0xC0, 0xCC), QColor(0xCD, 0x7F, 0x3A)};
  const QColor ribbons[3] = {QColor(0xD0, 0x30, 0x40), QColor(0x2F, 0x6F, 0xC8), QColor(0x2E, 0xA0, 0x5A)};
  // i indexes medals and ribbons alike, while the printed number and the file name use i + 1, so
  // entry 0 becomes rank 1 in icon_rank_1.png.
  for (int i = 0; i < 3; ++i) {
    QImage img = canvas(56, 56);
    QPainter p;
    begin(p, img);
    p.setPen(QPen(ribbons[i].darker(140), 1));
    p.setBrush(ribbons[i]);
    QPainterPath rib;
    rib.moveTo(16, 2);
    rib.lineTo(26, 2);
    rib.lineTo(32, 24);
    rib.lineTo(22, 24);
    rib.closeSubpath();
    // The second strip mirrors the first about x = 28, the middle of the 56 px canvas: 16 pairs
    // with 40 and 26 with 30. Move both when changing either.
    rib.moveTo(40, 2);
    rib.lineTo(30, 2);
    rib.lineTo(24, 24);
    rib.lineTo(34, 24);
    rib.closeSubpath();
    p.drawPath(rib);
    p.setPen(QPen(medals[i].darker(150), 1.6));
    glossyDisc(p, QPointF(28, 35), 18, medals[i]);
    // The two rings are outlines only. With a brush still set, each ellipse would be filled and
    // could cover the disc below it.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(28, 35), 18, 18);
    p.setPen(QPen(medals[i].lighter(130), 1.2));
    p.drawEllipse(QPointF(28, 35), 14, 14);
    drawText(p, QString::number(i + 1), QPointF(28, 35), 19, Qt::white, true, QStringLiteral("DejaVu Sans"),
             medals[i].darker(170), 3);
    p.end();
    out.save(img, QStringLiteral("gfx/icon_rank_%1.png").arg(i + 1));
  }
}

void makeTableArt(Output& out) {
  {  // the bubble behind signs and emotes, tail at the bottom
    QImage img = canvas(75, 107);
    QPainter p;
    begin(p, img);
    QPainterPath b;
    b.addRoundedRect(QRectF(3, 3, 69, 80), 18, 18);
    QPainterPath tail;
    // The tail begins 3 px inside the box, whose bottom is at y = 83. Uniting the overlapping
    // shapes removes the inner edges, so the border does not draw a line across the joint.
    tail.moveTo(26, 80);
    tail.lineTo(37.5, 104);
    tail.lineTo(49, 80);
    tail.closeSubpath();
    b = b.united(tail);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawPath(b.translated(0, 2));
    p.setPen(QPen(QColor(0x3A, 0x44, 0x54), 2.2));
    QLinearGradient g(0, 3, 0, 100);
    g.setColorAt(0, Qt::white);
    g.setColorAt(1, QColor(0xE4, 0xEA, 0xF2));
    p.setBrush(g);
    p.drawPath(b);
    p.end();
    out.save(img, QStringLiteral("gfx/emote.png"));
  }
  {  // the "pick a sign" label 200 x 92
    QImage img = canvas(200, 92);
    QPainter p;
    begin(p, img);
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawRoundedRect(QRectF(4, 8, 192, 80), 22, 22);
    QLinearGradient g(0, 4, 0, 84);
    g.setColorAt(0, QColor(0xFF, 0xC8, 0x4A));
    g.setColorAt(1, QColor(0xE0, 0x80, 0x10));
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(4, 4, 192, 78), 22, 22);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 80));
    p.drawRoundedRect(QRectF(14, 8, 172, 22), 11, 11);
    // Four suit dots on the left, a question mark on the right.
    const Suit suits[4] = {Suit::Hearts, Suit::Clubs, Suit::Diamonds, Suit::Spades};
    for (int i = 0; i < 4; ++i) {
      // Lays the dots out in two columns and two rows: i = 1 gives (44, 28) and i = 2 gives (24,
      // 54). With this order of suits, hearts and diamonds fill the left column, clubs and spades
      // the right.
      const QPointF c(24 + (i % 2) * 20, 28 + (i / 2) * 26);
      p.setBrush(Qt::white);
      p.drawEllipse(c, 9.5, 9.5);
      p.setBrush(suitColor(suits[i]));
      p.drawPath(suitPath(suits[i], c, 13));
    }
    drawText(p, QStringLiteral("Pick a"), QPointF(110, 28), 22, Qt::white, true, QStringLiteral("DejaVu Sans"),
             QColor(0x8A, 0x40, 0x00), 4);
    drawText(p, QStringLiteral("Sign"), QPointF(110, 58), 28, Qt::white, true, QStringLiteral("DejaVu Sans"),
             QColor(0x8A, 0x40, 0x00), 4);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(QColor(0x2F, 0x6F, 0xC8));
    p.drawEllipse(QPointF(172, 44), 14, 14);
    drawText(p, QStringLiteral("?"), QPointF(172, 44), 18, Qt::white, true);
    p.end();
    out.save(img, QStringLiteral("gfx/pickSign.png"));
  }
  {  // star burst 1200 x 1200 behind the game-over panel
    QImage img = canvas(1200, 1200);
    QPainter p;
    begin(p, img);
    const QPointF c(600, 600);
    // The rays fade to nothing at 600, which is also their length, so neither their straight outer
    // ends nor the canvas border shows up as an edge.
    QRadialGradient rays(c, 600);
    rays.setColorAt(0, QColor(0xFF, 0xF0, 0xB0, 255));
    rays.setColorAt(0.5, QColor(0xFF, 0xC8, 0x40, 170));
    rays.setColorAt(1, QColor(0xFF, 0xA0, 0x20, 0));
    p.setBrush(rays);
    const int n = 24;
    QPainterPath path;
    for (int i = 0; i < n; ++i) {
      // Each of the 24 sectors is 15 degrees wide and only its first half is filled: i = 1 covers
      // 15 to 22.5 degrees. The other half stays empty, and the wedges touch only at the centre.
      const double a1 = qDegreesToRadians(i * 360.0 / n), a2 = qDegreesToRadians((i + 0.5) * 360.0 / n);
      path.moveTo(c);
      path.lineTo(c + QPointF(600 * std::cos(a1), 600 * std::sin(a1)));
      path.lineTo(c + QPointF(600 * std::cos(a2), 600 * std::sin(a2)));
      path.closeSubpath();
    }
    p.drawPath(path);
    // A soft glow laid over the point where all the wedges meet.
    QRadialGradient core(c, 240);
    core.setColorAt(0, QColor(255, 255, 230, 200));
    core.setColorAt(1, QColor(255, 255, 230, 0));
    p.setBrush(core);
    p.drawEllipse(c, 240, 240);
    p.end();
    out.save(img, QStringLiteral("gfx/starBurst.png"));
  }
}

// ---------------------------------------------------------------- icons

void iconCanvas(double s, QPainter& p, QImage& img) {
  img = canvas(s, s);
  begin(p, img);
}

// n must be 1 to 6: the background colour is read from bg[n - 1] before the switch, so another
// value would read outside the array. Draws the rounded tile first and then the symbol on a 64 x
// 64 canvas.
void noteIcon(QPainter& p, int n) {
  const QColor bg[6] = {QColor(0x2F, 0x80, 0xED), QColor(0xF0, 0x8A, 0x1E), QColor(0x27, 0xAE, 0x60),
                        QColor(0xE8, 0xA8, 0x1E), QColor(0xD0, 0x3A, 0x3A), QColor(0x9B, 0x51, 0xE0)};
  p.setPen(QPen(Qt::white, 2.5));
  QLinearGradient g(0, 4, 0, 60);
  g.setColorAt(0, bg[n - 1].lighter(125));
  g.setColorAt(1, bg[n - 1].darker(115));
  p.setBrush(g);
  p.drawRoundedRect(QRectF(4, 4, 56, 56), 14, 14);
  const QPointF c(32, 32);
  switch (n) {
    case 1: {  // letter
      p.setPen(QPen(bg[0].darker(150), 1.4));
      p.setBrush(Qt::white);
      p.drawRoundedRect(QRectF(13, 19, 38, 27), 3, 3);
      p.setBrush(Qt::NoBrush);
      p.drawPolyline(QPolygonF() << QPointF(13, 20) << QPointF(32, 35) << QPointF(51, 20));
      break;
    }
    case 2: {  // megaphone
      p.setPen(QPen(bg[1].darker(150), 1.4));
      p.setBrush(Qt::white);
      QPainterPath m;
      m.moveTo(16, 27);
      m.lineTo(40, 16);
      m.lineTo(40, 46);
      m.lineTo(16, 37);
      m.closeSubpath();
      p.drawPath(m);
      p.drawRoundedRect(QRectF(12, 26, 7, 12), 2, 2);
      p.drawLine(QPointF(21, 38), QPointF(24, 48));
      p.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(45, 24), QPointF(51, 20));
      p.drawLine(QPointF(46, 31), QPointF(53, 31));
      p.drawLine(QPointF(45, 38), QPointF(51, 42));
      break;
    }
    case 3: {  // calendar
      p.setPen(QPen(bg[2].darker(150), 1.4));
      p.setBrush(Qt::white);
      p.drawRoundedRect(QRectF(14, 16, 36, 34), 4, 4);
      p.setBrush(QColor(0xD0, 0x3A, 0x3A));
      // The header reuses the sheet's position, width and corner radius, so its upper corners
      // match exactly.
      p.drawRoundedRect(QRectF(14, 16, 36, 10), 4, 4);
      p.setPen(Qt::NoPen);
      p.setBrush(bg[2].darker(120));
      for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 4; ++col) p.drawRect(QRectF(18 + col * 8, 29 + r * 6.5, 4.5, 4));
      p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(22, 12), QPointF(22, 19));
      p.drawLine(QPointF(42, 12), QPointF(42, 19));
      break;
    }
    case 4:  // trophy
      trophyShape(p, QRectF(14, 12, 36, 40), QColor(0xFF, 0xE0, 0x6A));
      break;
    case 5:  // alert
      p.setPen(QPen(bg[4].darker(150), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.setBrush(Qt::white);
      {
        QPolygonF t;
        t << QPointF(32, 13) << QPointF(52, 48) << QPointF(12, 48);
        p.drawPolygon(t);
      }
      // The mark sits at the triangle's centre of mass, (13 + 48 + 48) / 3, about 36, rather than
      // at the tile's middle of 32, where it would look too high.
      drawText(p, QStringLiteral("!"), QPointF(32, 36), 22, bg[4].darker(110), true);
      break;
    case 6:  // celebration: a heart and sparkles
      p.setPen(QPen(bg[5].darker(150), 1.4));
      p.setBrush(Qt::white);
      p.drawPath(suitPath(Suit::Hearts, c + QPointF(0, 2), 34));
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0xFF, 0xE0, 0x6A));
      p.drawPath(starPath(QPointF(15, 15), 5, 2, 4));
      p.drawPath(starPath(QPointF(50, 14), 4, 1.6, 4));
      p.drawPath(starPath(QPointF(50, 48), 5, 2, 4));
      break;
  }
}

// i is the position in the tags table of makeIcons, so the cases must stay in that order.
// Coordinates assume the 48 x 48 canvas with its centre at (24, 24). The white outline pen is the
// starting state; a case that needs solid shapes switches the pen off itself.
void tagGlyph(QPainter& p, int i) {
  const QPointF c(24, 24);
  const QPen w(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(w);
  p.setBrush(Qt::NoBrush);
  switch (i) {
    case 0:  // casual: a cup
      p.setBrush(Qt::white);
      p.drawRoundedRect(QRectF(13, 20, 17, 15), 3, 3);
      p.setBrush(Qt::NoBrush);
      p.drawArc(QRectF(26, 22, 9, 9), 270 * 16, 180 * 16);
      p.drawLine(QPointF(17, 12), QPointF(17, 16));
      p.drawLine(QPointF(23, 11), QPointF(23, 16));
      break;
    case 1: {  // social: two bubbles
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::white);
      p.drawRoundedRect(QRectF(9, 11, 20, 14), 5, 5);
      p.setBrush(QColor(255, 255, 255, 170));
      p.drawRoundedRect(QRectF(20, 21, 19, 14), 5, 5);
      QPainterPath t;
      t.moveTo(13, 24);
      t.lineTo(11, 30);
      t.lineTo(18, 24);
      p.setBrush(Qt::white);
      p.drawPath(t);
      break;
    }
    case 2: {  // active: lightning
      QPainterPath b;
      b.moveTo(27, 8);
      b.lineTo(15, 26);
      b.lineTo(23, 26);
      b.lineTo(20, 40);
      b.lineTo(33, 21);
      b.lineTo(25, 21);
      b.closeSubpath();
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::white);
      p.drawPath(b);
      break;
    }
    case 3:  // friendly: smile
      p.drawEllipse(c, 13, 13);
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::white);
      p.drawEllipse(c + QPointF(-5, -4), 2, 2.4);
      p.drawEllipse(c + QPointF(5, -4), 2, 2.4);
      p.setPen(w);
      p.setBrush(Qt::NoBrush);
      p.drawArc(QRectF(16, 18, 16, 12), 200 * 16, 140 * 16);
      break;
    case 4:  // serious: target
      p.drawEllipse(c, 14, 14);
      p.drawEllipse(c, 8, 8);
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::white);
      p.drawEllipse(c, 3, 3);
      break;
    case 5:  // chill: snowflake
      // Three full lines through the centre, 60 degrees apart, give six arms. On each arm a pair
      // of barbs starts at 0.6 of its length.
      for (int k = 0; k < 3; ++k) {
        const double a = qDegreesToRadians(90.0 + k * 60);
        const QPointF d(14 * std::cos(a), 14 * std::sin(a));
        p.drawLine(c - d, c + d);
        for (int s = -1; s <= 1; s += 2) {
          const QPointF e = c + d * s * 0.6;
          // Points the barbs outwards: for the arm on the opposite side the direction is turned by
          // half a circle. They reach about 8.4 + 5 * cos(0.7) = 12.2 from the centre, just short
          // of the arm's end at 14.
          const double b1 = a + (s > 0 ? 0 : M_PI);
          p.drawLine(e, e + QPointF(5 * std::cos(b1 + 0.7), 5 * std::sin(b1 + 0.7)));
          p.drawLine(e, e + QPointF(5 * std::cos(b1 - 0.7), 5 * std::sin(b1 - 0.7)));
        }
      }
      break;
    case 6:  // all ages: big and small figure
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::white);
      p.drawEllipse(QPointF(18, 15), 5, 5);
      p.drawChord(QRectF(10, 21, 16, 24), 0, 180 * 16);
      p.drawEllipse(QPointF(32, 22), 3.6, 3.6);
      p.drawChord(QRectF(26, 27, 12, 17), 0, 180 * 16);
      break;
    case 7:  // mature: a glass
      p.drawLine(QPointF(24, 27), QPointF(24, 37));
      p.drawLine(QPointF(18, 37), QPointF(30, 37));
      p.setBrush(QColor(255, 255, 255, 220));
      {
        QPainterPath g;
        g.moveTo(15, 11);
        g.lineTo(33, 11);
        g.cubicTo(33, 22, 29, 27, 24, 27);
        g.cubicTo(19, 27, 15, 22, 15, 11);
        p.drawPath(g);
      }
      break;
    case 8:  // competitive: crossed swords
      for (int s = -1; s <= 1; s += 2) {
        // Save and restore keep the second sword from inheriting the first one's shift and turn.
        // Both are drawn upright with the guard at the lower end, then tilted 45 degrees to either
        // side.
        p.save();
        p.translate(c);
        p.rotate(s * 45);
        p.drawLine(QPointF(0, 14), QPointF(0, -14));
        p.drawLine(QPointF(-5, 9), QPointF(5, 9));
        p.restore();
      }
      break;
    case 9:  // tournament: bracket
      p.drawPolyline(QPolygonF() << QPointF(9, 12) << QPointF(17, 12) << QPointF(17, 20) << QPointF(9, 20));
      p.drawPolyline(QPolygonF() << QPointF(9, 28) << QPointF(17, 28) << QPointF(17, 36) << QPointF(9, 36));
      // The second round starts at y = 16 and 32, the midpoints of the two first-round pairs, and
      // its own midpoint, 24, leads on to the star.
      p.drawPolyline(QPolygonF() << QPointF(17, 16) << QPointF(27, 16) << QPointF(27, 32) << QPointF(17, 32));
      p.drawLine(QPointF(27, 24), QPointF(33, 24));
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::white);
      p.drawPath(starPath(QPointF(37, 24), 6, 2.6, 5));
      break;
    case 10:  // beginner: sprout
      p.drawLine(QPointF(24, 38), QPointF(24, 22));
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::white);
      {
        QPainterPath l;
        l.moveTo(24, 24);
        l.cubicTo(20, 14, 12, 14, 10, 16);
        l.cubicTo(12, 24, 20, 26, 24, 24);
        l.moveTo(24, 22);
        l.cubicTo(28, 10, 36, 10, 38, 12);
        l.cubicTo(36, 20, 28, 24, 24, 22);
        p.drawPath(l);
      }
      p.drawRoundedRect(QRectF(14, 36, 20, 5), 2, 2);
      break;
    case 11: {  // hardcore: flame
      QPainterPath f;
      f.moveTo(24, 41);
      f.cubicTo(13, 41, 11, 31, 15, 24);
      f.cubicTo(17, 29, 19, 29, 20, 28);
      f.cubicTo(18, 19, 22, 12, 27, 7);
      f.cubicTo(27, 15, 35, 19, 35, 28);
      f.cubicTo(35, 36, 31, 41, 24, 41);
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::white);
      p.drawPath(f);
      break;
    }
  }
}

}  // namespace

void makeGfx(Output& out) {
  makeLogos(out);
  makeButtons(out);
  makeBadges(out);
  makeTableArt(out);
}

void makeIcons(Output& out) {
  QPainter p;
  QImage img;
  {  // pencil
    iconCanvas(36, p, img);
    // The pencil is drawn upright around the origin with its tip downwards, then turned 45 degrees
    // clockwise about the canvas centre. The tip at (0, 15) lands near (7.4, 28.6), at the lower
    // left.
    p.translate(18, 18);
    p.rotate(45);
    p.setPen(QPen(QColor(0x3A, 0x2A, 0x10), 1.2));
    p.setBrush(QColor(0xF2, 0xC1, 0x4A));
    p.drawRect(QRectF(-4, -13, 8, 20));
    p.setBrush(QColor(0xF0, 0x8A, 0x9A));
    p.drawRoundedRect(QRectF(-4, -17, 8, 5), 1.5, 1.5);
    p.setBrush(QColor(0xC0, 0xC4, 0xCC));
    // Painted after the body and the eraser, so the metal band covers the seam between them.
    p.drawRect(QRectF(-4, -13, 8, 2.5));
    p.setBrush(QColor(0xF6, 0xDE, 0xB0));
    QPainterPath tip;
    tip.moveTo(-4, 7);
    tip.lineTo(4, 7);
    tip.lineTo(0, 15);
    tip.closeSubpath();
    p.drawPath(tip);
    p.setBrush(kInk);
    p.setPen(Qt::NoPen);
    QPainterPath lead;
    // At y = 12.4 the wooden cone is 4 * (15 - 12.4) / 8 = 1.3 wide on each side, so the lead's
    // upper corners lie exactly on its edges.
    lead.moveTo(-1.3, 12.4);
    lead.lineTo(1.3, 12.4);
    lead.lineTo(0, 15);
    lead.closeSubpath();
    p.drawPath(lead);
    p.end();
    out.save(img, QStringLiteral("icons/iconEdit.png"));
  }
  {
    iconCanvas(40, p, img);
    trophyShape(p, QRectF(3, 2, 34, 36), QColor(0xF2, 0xB8, 0x2A));
    p.end();
    out.save(img, QStringLiteral("icons/iconTrophy.png"));
  }
  for (int n = 1; n <= 6; ++n) {
    iconCanvas(64, p, img);
    noteIcon(p, n);
    p.end();
    out.save(img, QStringLiteral("icons/noteIcon%1.png").arg(n));
  }
  // Clan tag icons, named "icon" + the tag text without blanks, on the tag's colour.
  static const char* tags[12] = {"Casual", "Social", "Active", "Friendly", "Serious", "Chill",
                                 "All Ages", "Mature", "Competitive", "Tournament", "Beginner", "Hardcore"};
  // Index into tone, in step with tags: 0 is green, 1 blue and 2 red. A new tag needs an entry in
  // both tables, a case in tagGlyph and a higher loop limit.
  static const int colour[12] = {0, 1, 1, 0, 2, 1, 0, 2, 2, 1, 0, 2};
  const QColor tone[3] = {rgb(0.3, 0.75, 0.3), rgb(0.2, 0.25, 0.7), rgb(0.85, 0.2, 0.2)};
  for (int i = 0; i < 12; ++i) {
    iconCanvas(48, p, img);
    p.setPen(QPen(Qt::white, 2));
    QLinearGradient g(0, 2, 0, 46);
    g.setColorAt(0, tone[colour[i]].lighter(125));
    g.setColorAt(1, tone[colour[i]].darker(115));
    p.setBrush(g);
    p.drawEllipse(QPointF(24, 24), 22, 22);
    tagGlyph(p, i);
    p.end();
    // Blanks are removed only for the file name: i = 6, "All Ages", has tone 0 and is saved as
    // icons/iconAllAges.png.
    out.save(img, QStringLiteral("icons/icon%1.png").arg(QString::fromLatin1(tags[i]).remove(QLatin1Char(' '))));
  }
}

}  // namespace art
