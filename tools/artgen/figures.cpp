// Avatars (180 busts) and emotes (48 faces and symbols).
#include "art.h"

#include <QtMath>

namespace art {
namespace {

// The near-black ink is shared by both sheets for outlines, pupils and line mouths, so changing it
// restyles the avatars and the emotes together.
const QColor kInk(0x26, 0x22, 0x24);

// ---------------------------------------------------------------- avatars

constexpr double AV = 128;
const QPointF kAvC(64, 64);
// Half the frame is 64, so a radius of 61 leaves a margin of 3 units between the round clip and
// the frame edge.
constexpr double kAvR = 61;

// The lookup in humanAvatar repeats the array size as a literal, % 6. Adding or removing a colour
// means changing that modulus too, or the new entry is never picked or the index runs past the
// end.
const QColor kSkins[6] = {QColor(0xF9, 0xD9, 0xBD), QColor(0xEE, 0xC2, 0x9C), QColor(0xD8, 0xA0, 0x74),
                          QColor(0xB7, 0x7A, 0x50), QColor(0x8C, 0x56, 0x36), QColor(0x5E, 0x3B, 0x26)};
// Indexed with a literal % 8 in humanAvatar; keep the two in step.
const QColor kHair[8] = {QColor(0x23, 0x20, 0x20), QColor(0x4A, 0x2E, 0x1E), QColor(0x86, 0x52, 0x2C),
                         QColor(0xE4, 0xBA, 0x5C), QColor(0xC4, 0x58, 0x2A), QColor(0xBC, 0xBC, 0xC2),
                         QColor(0x3D, 0x7B, 0xE0), QColor(0xE0, 0x56, 0x9A)};
// Besides shirts, these colours serve headbands, scarves and hats, each lookup with its own offset
// and a literal % 10. A change in length has to reach all of those places.
const QColor kShirts[10] = {QColor(0x2F, 0x80, 0xED), QColor(0xEB, 0x57, 0x57), QColor(0x27, 0xAE, 0x60),
                            QColor(0xF2, 0x99, 0x4A), QColor(0x9B, 0x51, 0xE0), QColor(0x2D, 0x9C, 0xDB),
                            QColor(0x33, 0x3D, 0x4F), QColor(0xF2, 0xC9, 0x4C), QColor(0xD9, 0x4C, 0x8F),
                            QColor(0x1A, 0xBC, 0x9C)};

// Draws the upper body for people and animals alike. The caller may pass any non-negative number
// as collar, since it is reduced modulo 3 here. It leaves the pen switched off, so a caller that
// wants outlines has to set its pen again afterwards.
void shoulders(QPainter& p, const QColor& shirt, int collar) {
  p.setPen(QPen(kInk, 1.5));
  // The gradient is in drawing coordinates, not relative to the shape: it starts just above the
  // top of the shoulders at y 94 and ends at the frame's bottom edge, 128.
  QLinearGradient g(0, 92, 0, 128);
  g.setColorAt(0, shirt.lighter(115));
  g.setColorAt(1, shirt.darker(120));
  p.setBrush(g);
  // The centre lies below the frame, so just the upper part of the ellipse shows: 134 - 40 puts
  // its top at y 94, exactly where the human neck rectangle (78 + 16) ends.
  p.drawEllipse(QPointF(64, 134), 52, 40);
  p.setPen(Qt::NoPen);
  switch (collar % 3) {
    case 0: {  // V neck
      p.setBrush(shirt.darker(135));
      QPainterPath v;
      v.moveTo(52, 95);
      v.lineTo(64, 110);
      v.lineTo(76, 95);
      v.closeSubpath();
      p.drawPath(v);
      break;
    }
    case 1:  // round neck stripe
      p.setBrush(Qt::white);
      // Qt measures arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
      // Starting at 180 degrees and spanning 180 more gives the lower half of the ellipse, from y
      // 96 down to 106.
      p.drawChord(QRectF(50, 86, 28, 20), 180 * 16, 180 * 16);
      break;
    case 2:  // stripe across the chest
      p.setBrush(QColor(255, 255, 255, 110));
      // The bar is wider than the body, and the round clip in drawAvatar trims it. At y 112 the
      // scaled position is 62 + 1.1 * 52 = 119.2, where the circle is about 26 units wide to each
      // side, or 23.6 before scaling. The body reaches about 43 to each side there, so no loose
      // end shows.
      p.drawRect(QRectF(10, 112, 108, 6));
      break;
  }
}

// Draws both eyes around the centres l and r in one of five styles, with style reduced modulo 5.
// The iris colour matters in style 2 alone. Pen and brush are left as the chosen style set them,
// so callers set their own before drawing on.
void eyesPair(QPainter& p, QPointF l, QPointF r, int style, const QColor& iris) {
  p.setPen(Qt::NoPen);
  switch (style % 5) {
    case 0:
      p.setBrush(kInk);
      p.drawEllipse(l, 3.2, 3.8);
      p.drawEllipse(r, 3.2, 3.8);
      p.setBrush(Qt::white);
      p.drawEllipse(l + QPointF(1, -1.3), 1.1, 1.1);
      p.drawEllipse(r + QPointF(1, -1.3), 1.1, 1.1);
      break;
    case 1:  // happy arcs
      p.setPen(QPen(kInk, 2.4, Qt::SolidLine, Qt::RoundCap));
      p.setBrush(Qt::NoBrush);
      // An arc from 20 degrees spanning 140 ends at 160, which is the upper part of the ellipse
      // and reads as an arched, smiling eye. The same pair of numbers starting at 200 gives the
      // lower part, used for smiles throughout the code below.
      p.drawArc(QRectF(l.x() - 4.5, l.y() - 2, 9, 7), 20 * 16, 140 * 16);
      p.drawArc(QRectF(r.x() - 4.5, r.y() - 2, 9, 7), 20 * 16, 140 * 16);
      break;
    case 2:  // whites and iris
      p.setPen(QPen(kInk, 1));
      p.setBrush(Qt::white);
      p.drawEllipse(l, 5.5, 5);
      p.drawEllipse(r, 5.5, 5);
      p.setPen(Qt::NoPen);
      p.setBrush(iris);
      // Iris and pupil share the same half-unit offset in both eyes, so the two stay concentric
      // and the eyes look in the same direction.
      p.drawEllipse(l + QPointF(0.5, 0.5), 3, 3);
      p.drawEllipse(r + QPointF(0.5, 0.5), 3, 3);
      p.setBrush(kInk);
      p.drawEllipse(l + QPointF(0.5, 0.5), 1.4, 1.4);
      p.drawEllipse(r + QPointF(0.5, 0.5), 1.4, 1.4);
      break;
    case 3:  // calm lids
      p.setPen(QPen(kInk, 2.2, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(l + QPointF(-4, 0), l + QPointF(4, 0));
      p.drawLine(r + QPointF(-4, 0), r + QPointF(4, 0));
      p.setPen(QPen(kInk, 1.2, Qt::SolidLine, Qt::RoundCap));
      // The thin lash is added at the outer end of each lid: to the left on the left eye, to the
      // right on the right eye.
      p.drawLine(l + QPointF(-4, 0), l + QPointF(-5.5, -1.8));
      p.drawLine(r + QPointF(4, 0), r + QPointF(5.5, -1.8));
      break;
    case 4:  // big round with shine
      p.setBrush(kInk);
      p.drawEllipse(l, 4.4, 4.4);
      p.drawEllipse(r, 4.4, 4.4);
      p.setBrush(Qt::white);
      p.drawEllipse(l + QPointF(1.4, -1.6), 1.6, 1.6);
      p.drawEllipse(r + QPointF(1.4, -1.6), 1.6, 1.6);
      break;
  }
}

// Draws one of five mouths centred on c, with style reduced modulo 5. Each case sets its own pen,
// and those with an open curve switch the brush off first, because drawPath would otherwise fill
// the curve with the brush left by the previous step.
void mouth(QPainter& p, QPointF c, int style) {
  switch (style % 5) {
    case 0:
      p.setPen(QPen(kInk, 2.2, Qt::SolidLine, Qt::RoundCap));
      p.setBrush(Qt::NoBrush);
      p.drawArc(QRectF(c.x() - 8, c.y() - 6, 16, 10), 200 * 16, 140 * 16);
      break;
    case 1: {  // open grin
      QPainterPath m;
      m.moveTo(c.x() - 9, c.y() - 2);
      m.quadTo(c.x(), c.y() + 12, c.x() + 9, c.y() - 2);
      m.closeSubpath();
      p.setPen(QPen(kInk, 1.4));
      p.setBrush(QColor(0x8A, 0x1E, 0x2A));
      p.drawPath(m);
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::white);
      // The teeth need no clip because the bar is sized to the grin. At its lower edge, 1 unit
      // below c, the curve is still about 6.8 units wide to each side, and the bar's 7 ends under
      // the outline.
      p.drawRect(QRectF(c.x() - 7, c.y() - 1.6, 14, 2.6));
      break;
    }
    case 2:
      p.setPen(QPen(kInk, 2.2, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(c + QPointF(-6, 0), c + QPointF(6, 0));
      break;
    case 3:
      p.setPen(QPen(kInk, 1.4));
      p.setBrush(QColor(0x8A, 0x1E, 0x2A));
      p.drawEllipse(c + QPointF(0, 1), 3.6, 4.2);
      break;
    case 4:  // lopsided smile
      p.setPen(QPen(kInk, 2.2, Qt::SolidLine, Qt::RoundCap));
      p.setBrush(Qt::NoBrush);
      {
        QPainterPath m;
        m.moveTo(c.x() - 7, c.y());
        m.quadTo(c.x() + 2, c.y() + 5, c.x() + 8, c.y() - 3);
        p.drawPath(m);
      }
      break;
  }
}

// Builds a person from the number h, which drawAvatar supplies in the range 0 to 71. The parts are
// painted back to front: rear hair, shoulders, neck, ears, head, front hair, face, beard, mouth,
// accessory. There are no masks, so a later part hides what lies beneath it and the order must be
// kept.
void humanAvatar(QPainter& p, int h) {
  // Style runs through 12 values while the skin changes every 12 people, so the 72 people cover
  // each pairing of 12 styles and 6 skins exactly once. The other traits use different multipliers
  // and divisions to avoid moving in step. For h = 17: style 5, skin 1, hair 6, shirt 3, eyes 4,
  // mouth 4, accessory 2.
  const int style = h % 12;
  const QColor skin = kSkins[(h / 12) % 6];
  const QColor hair = kHair[(h * 5 + h / 12) % 8];
  const QColor shirt = kShirts[(h * 3 + h / 7) % 10];
  const int eyes = (h / 2 + h / 12) % 5;
  // Integer division comes before the modulo here and in the next line: for h = 17, 119 / 3 gives
  // 39 and 39 % 5 is 4. Regrouping the terms would give many people another mouth.
  const int mouthStyle = (h * 7 / 3) % 5;
  const int acc = (h * 11 / 5) % 7;  // 0 none, 1 round glasses, 2 shades, 3 cap, 4 headband, 5 earrings, 6 beard
  const QPointF hc(64, 58);
  // Half width and half height of the head. Ears, front hair, beard, cap, headband and earrings
  // are placed from rx, but several rear hair shapes use fixed numbers and would not follow a
  // change.
  const double rx = 23, ry = 27;

  // Hair behind the head.
  p.setPen(QPen(kInk, 1.5));
  p.setBrush(hair);
  // Styles without a case here have no hair behind the head. Those that have one, except style 9's
  // neighbours 8 and 10, still get an outlined front shape in the second switch, so a hairstyle is
  // usually split over both switches and must be edited in both.
  switch (style) {
    case 4:  // long
      p.drawRoundedRect(QRectF(hc.x() - 29, hc.y() - 24, 58, 62), 22, 22);
      break;
    case 5:  // bob
      p.drawRoundedRect(QRectF(hc.x() - 28, hc.y() - 26, 56, 46), 20, 20);
      break;
    case 6:  // bun
      p.drawEllipse(QPointF(hc.x(), hc.y() - 31), 11, 10);
      break;
    case 7:  // ponytail
      p.drawEllipse(QPointF(hc.x() + 26, hc.y() + 8), 8, 20);
      break;
    case 8:  // afro
      p.drawEllipse(QPointF(hc.x(), hc.y() - 8), 36, 32);
      break;
    case 10:  // curls
      for (int i = 0; i < 9; ++i) {
        // The angles run from 180 to 360 degrees in steps of 22.5. With y pointing down, the sine
        // is negative there, so the nine circles form an arch from the left side over the top to
        // the right.
        const double a = qDegreesToRadians(180.0 + i * 22.5);
        p.drawEllipse(QPointF(hc.x() + 25 * std::cos(a), hc.y() - 4 + 25 * std::sin(a)), 9, 9);
      }
      break;
    case 11:  // pigtails
      p.drawEllipse(QPointF(hc.x() - 28, hc.y() + 4), 8, 12);
      p.drawEllipse(QPointF(hc.x() + 28, hc.y() + 4), 8, 12);
      break;
  }

  // Drawn after the rear hair, so that long hair falls behind the shoulders, and before the neck,
  // which stands in front of the shirt. The collar changes every three people.
  shoulders(p, shirt, h / 3);
  // Neck and head.
  p.setPen(QPen(kInk, 1.5));
  p.setBrush(skin.darker(110));
  p.drawRect(QRectF(56, 78, 16, 16));
  p.setBrush(skin);
  // The ears are centred on the edge of the head and painted first; the head then covers their
  // inner halves.
  p.drawEllipse(QPointF(hc.x() - rx, hc.y() + 2), 4, 6);  // ears
  p.drawEllipse(QPointF(hc.x() + rx, hc.y() + 2), 4, 6);
  p.drawEllipse(hc, rx, ry);

  // Hair on top.
  p.setBrush(hair);
  QPainterPath top;
  // Styles 3, 4, 5 and 7 share one front shape, as do 6 with 11 and 8 with 10; what tells them
  // apart is mostly the hair already painted behind the head. A new style needs a case here even
  // if it has a rear shape, or the forehead stays bare.
  switch (style) {
    case 0:  // bald: a shine instead of hair
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(255, 255, 255, 80));
      p.drawEllipse(QPointF(hc.x() - 8, hc.y() - 18), 7, 4);
      break;
    case 1:  // crop
      top.moveTo(hc.x() - rx, hc.y() - 4);
      top.cubicTo(hc.x() - rx, hc.y() - 36, hc.x() + rx, hc.y() - 36, hc.x() + rx, hc.y() - 4);
      top.cubicTo(hc.x() + 12, hc.y() - 18, hc.x() - 12, hc.y() - 18, hc.x() - rx, hc.y() - 4);
      p.drawPath(top);
      break;
    case 2:  // spikes
      top.moveTo(hc.x() - rx, hc.y() - 6);
      for (int i = 0; i <= 6; ++i) {
        // Seven spikes spaced 46 / 6, about 7.7 units, with tips alternating between 30 and 36
        // above the head centre and valleys at 20. For i = 1, x is about 48.7 and the tip lies at
        // (46.7, 22).
        const double x = hc.x() - rx + i * (2 * rx / 6);
        top.lineTo(x - 2, hc.y() - 30 - (i % 2) * 6);
        top.lineTo(x + 3.8, hc.y() - 20);
      }
      top.lineTo(hc.x() + rx, hc.y() - 6);
      top.quadTo(hc.x(), hc.y() - 20, hc.x() - rx, hc.y() - 6);
      p.drawPath(top);
      break;
    case 3:  // side part
    case 5:
    case 4:
    case 7:
      // For the long and bob styles the left lock hangs to 10 below the head centre, while styles
      // 3 and 7 stop 2 above it. The same expression ends the last curve, so the outline returns
      // to its start; change both together.
      top.moveTo(hc.x() - rx - 1, hc.y() + (style == 4 || style == 5 ? 10 : -2));
      top.cubicTo(hc.x() - rx - 2, hc.y() - 38, hc.x() + rx + 2, hc.y() - 38, hc.x() + rx + 1, hc.y() - 2);
      top.cubicTo(hc.x() + 6, hc.y() - 20, hc.x() - 4, hc.y() - 12, hc.x() - 10, hc.y() - 22);
      top.cubicTo(hc.x() - 14, hc.y() - 12, hc.x() - 18, hc.y() - 8, hc.x() - rx - 1,
                  hc.y() + (style == 4 || style == 5 ? 10 : -2));
      p.drawPath(top);
      break;
    case 6:
    case 11:  // swept back
      top.moveTo(hc.x() - rx, hc.y() - 2);
      top.cubicTo(hc.x() - rx, hc.y() - 36, hc.x() + rx, hc.y() - 36, hc.x() + rx, hc.y() - 2);
      top.quadTo(hc.x(), hc.y() - 24, hc.x() - rx, hc.y() - 2);
      p.drawPath(top);
      break;
    case 8:
    case 10:
      // The outline is switched off because this cap of hair lies on the larger mass painted
      // behind the head. With a pen, a line would run across hair that should look like one piece.
      p.setPen(Qt::NoPen);
      top.moveTo(hc.x() - rx, hc.y());
      top.cubicTo(hc.x() - rx, hc.y() - 34, hc.x() + rx, hc.y() - 34, hc.x() + rx, hc.y());
      top.quadTo(hc.x(), hc.y() - 20, hc.x() - rx, hc.y());
      p.drawPath(top);
      break;
    case 9:  // mohawk
      top.moveTo(hc.x() - 6, hc.y() - 18);
      top.cubicTo(hc.x() - 8, hc.y() - 44, hc.x() + 8, hc.y() - 44, hc.x() + 6, hc.y() - 18);
      top.closeSubpath();
      p.drawPath(top);
      break;
  }

  // Face.
  const QColor iris = QColor::fromHsv((h * 47) % 360, 150, 160);
  eyesPair(p, hc + QPointF(-9, 0), hc + QPointF(9, 0), eyes, iris);
  p.setPen(QPen(hair.darker(110), 2, Qt::SolidLine, Qt::RoundCap));
  // A bald person with a beard gets no eyebrows. That is h = 60 among the 72 people: 60 % 12 is
  // style 0, and 660 / 5 = 132, 132 % 7 is accessory 6.
  if (style != 0 || acc != 6) {
    // The inner ends stay at 9 above the eye line and the outer ends move with h % 3. Since y
    // grows downwards, 0 drops the outer ends by one unit, 1 makes the brows level and 2 raises
    // them.
    p.drawLine(hc + QPointF(-13, -8 - (h % 3)), hc + QPointF(-5, -9));
    p.drawLine(hc + QPointF(13, -8 - (h % 3)), hc + QPointF(5, -9));
  }
  p.setPen(QPen(skin.darker(135), 1.6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(hc + QPointF(0, 3), hc + QPointF(-2, 9));
  p.drawLine(hc + QPointF(-2, 9), hc + QPointF(1, 9.5));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xF0, 0x80, 0x80, 90));
  p.drawEllipse(hc + QPointF(-14, 8), 4, 2.5);
  p.drawEllipse(hc + QPointF(14, 8), 4, 2.5);
  // The beard is painted here and not with the accessories, because the mouth has to land on top
  // of it. In the middle it covers the face from 14 to 26 below the head centre; the mouth sits at
  // 16 and the chin at 27.
  if (acc == 6) {
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(hair);
    QPainterPath beard;
    beard.moveTo(hc.x() - rx + 1, hc.y() + 2);
    beard.cubicTo(hc.x() - rx + 2, hc.y() + 34, hc.x() + rx - 2, hc.y() + 34, hc.x() + rx - 1, hc.y() + 2);
    beard.cubicTo(hc.x() + 14, hc.y() + 18, hc.x() - 14, hc.y() + 18, hc.x() - rx + 1, hc.y() + 2);
    p.drawPath(beard);
  }
  mouth(p, hc + QPointF(0, 16), mouthStyle);

  // Accessories.
  switch (acc) {
    case 1:
      p.setPen(QPen(kInk, 1.8));
      // The lenses are nearly transparent so that the eyes beneath remain visible; the shades in
      // the next case use an opaque fill and hide them.
      p.setBrush(QColor(255, 255, 255, 50));
      p.drawEllipse(hc + QPointF(-9, 0), 7, 6.5);
      p.drawEllipse(hc + QPointF(9, 0), 7, 6.5);
      p.drawLine(hc + QPointF(-2, 0), hc + QPointF(2, 0));
      break;
    case 2: {
      p.setPen(QPen(kInk, 1.5));
      p.setBrush(QColor(0x1C, 0x1C, 0x28));
      QPainterPath g;
      g.addRoundedRect(QRectF(hc.x() - 18, hc.y() - 5, 15, 10), 4, 4);
      g.addRoundedRect(QRectF(hc.x() + 3, hc.y() - 5, 15, 10), 4, 4);
      p.drawPath(g);
      p.drawLine(hc + QPointF(-3, -2), hc + QPointF(3, -2));
      p.setPen(QPen(QColor(255, 255, 255, 150), 1.2));
      p.drawLine(hc + QPointF(-15, -2), hc + QPointF(-11, 2));
      p.drawLine(hc + QPointF(6, -2), hc + QPointF(10, 2));
      break;
    }
    case 3: {
      const QColor cap = shirt.darker(115);
      p.setPen(QPen(kInk, 1.5));
      p.setBrush(cap);
      QPainterPath c;
      c.moveTo(hc.x() - rx - 1, hc.y() - 10);
      c.cubicTo(hc.x() - rx, hc.y() - 40, hc.x() + rx, hc.y() - 40, hc.x() + rx + 1, hc.y() - 10);
      c.closeSubpath();
      p.drawPath(c);
      // The brim runs from 4 left of the centre to 30 right of it, past the head's half width of
      // 23, so the cap points to the right.
      p.drawRoundedRect(QRectF(hc.x() - 4, hc.y() - 15, 34, 6), 3, 3);
      p.setBrush(Qt::white);
      p.drawEllipse(QPointF(hc.x(), hc.y() - 32), 2.5, 2.5);
      break;
    }
    case 4:
      p.setPen(QPen(kInk, 1.2));
      p.setBrush(kShirts[(h + 4) % 10]);
      p.drawRoundedRect(QRectF(hc.x() - rx, hc.y() - 19, 2 * rx, 6), 3, 3);
      break;
    case 5:
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0xF2, 0xC9, 0x4C));
      p.drawEllipse(QPointF(hc.x() - rx - 1, hc.y() + 10), 2.5, 2.5);
      p.drawEllipse(QPointF(hc.x() + rx + 1, hc.y() + 10), 2.5, 2.5);
      break;
  }
}

// The order is tied to the name table in avatarLabel, which is indexed with the same number. Add a
// creature before kKinds, which serves as the count, and give it a name, a palette and a drawing
// case. drawAvatar divides by the count, so the numbering of existing frames shifts as well.
enum Kind { Cat, Dog, Fox, Bear, Owl, Raven, Rabbit, Panda, Robot, kKinds };

// The fields are roles that each creature interprets for itself. For example, light is the muzzle
// of a bear, the inner ear and nose of a rabbit and the glowing eyes of a robot.
struct Palette {
  QColor fur, light, body;
};

// Picks colours for variant v. The clothing colour comes from v % 4 and the fur from (v / 4) % 3,
// so variants 0 to 11 give each of the 12 combinations once. Variant 7, for example, has clothing
// 3 and fur 1.
Palette animalPalette(Kind k, int v) {
  static const QColor bodies[4] = {QColor(0x2F, 0x80, 0xED), QColor(0xEB, 0x57, 0x57), QColor(0x27, 0xAE, 0x60),
                                   QColor(0x9B, 0x51, 0xE0)};
  const QColor body = bodies[v % 4];
  const int t = (v / 4) % 3;
  switch (k) {
    case Cat: {
      const QColor c[3] = {QColor(0xF2, 0x9E, 0x4C), QColor(0x8E, 0x8E, 0x99), QColor(0x3A, 0x34, 0x38)};
      return {c[t], QColor(0xFF, 0xF1, 0xE0), body};
    }
    case Dog: {
      const QColor c[3] = {QColor(0xC8, 0x8A, 0x52), QColor(0xF0, 0xDE, 0xB8), QColor(0x6A, 0x44, 0x2C)};
      return {c[t], QColor(0xFF, 0xF4, 0xE4), body};
    }
    case Fox: {
      const QColor c[3] = {QColor(0xE8, 0x6A, 0x1E), QColor(0xC9, 0x4A, 0x1A), QColor(0xD9, 0xA0, 0x5A)};
      return {c[t], Qt::white, body};
    }
    case Bear: {
      const QColor c[3] = {QColor(0x8B, 0x5A, 0x34), QColor(0xF4, 0xF0, 0xE8), QColor(0x4A, 0x36, 0x2A)};
      return {c[t], QColor(0xE8, 0xC8, 0x9E), body};
    }
    case Owl: {
      const QColor c[3] = {QColor(0x9C, 0x6B, 0x43), QColor(0xB8, 0xB8, 0xC4), QColor(0xD9, 0xB3, 0x6A)};
      return {c[t], QColor(0xFF, 0xF6, 0xDC), body};
    }
    case Raven: {
      const QColor c[3] = {QColor(0x2A, 0x2C, 0x3A), QColor(0x1E, 0x33, 0x4A), QColor(0x3E, 0x2A, 0x4A)};
      return {c[t], QColor(0x6A, 0x7A, 0x9A), body};
    }
    case Rabbit: {
      const QColor c[3] = {QColor(0xF4, 0xF2, 0xEE), QColor(0xB0, 0x90, 0x70), QColor(0x9A, 0x9A, 0xA4)};
      return {c[t], QColor(0xF6, 0xB8, 0xC8), body};
    }
    case Panda: {
      const QColor c[3] = {QColor(0x22, 0x22, 0x26), QColor(0x7A, 0x3A, 0x22), QColor(0x3A, 0x3A, 0x50)};
      // The roles are swapped for the panda: the fur stays white and the variant colour goes into
      // light, which animalAvatar uses for the ears and eye patches.
      return {Qt::white, c[t], body};
    }
    case Robot: {
      const QColor c[3] = {QColor(0xB8, 0xC4, 0xD0), QColor(0xE0, 0xB0, 0x40), QColor(0x6F, 0xCF, 0xC0)};
      return {c[t], QColor(0x2B, 0xD9, 0xFF), body};
    }
    default:
      return {Qt::gray, Qt::white, body};
  }
}

// Draws creature k in variant v, which drawAvatar supplies as 0 to 11. Each case relies on paint
// order, mostly ears first, then head, then features; the accessory follows after the switch and
// lies over them all. Head positions are offsets from hc.
void animalAvatar(QPainter& p, Kind k, int v) {
  const Palette pal = animalPalette(k, v);
  const int acc = v % 3;  // 0 none, 1 scarf, 2 hat; combined with palette gives twelve looks
  // This is also the fixed point of the scaling in drawAvatar, so it lands at (64, 62) in the
  // frame while distances from it grow by a tenth.
  const QPointF hc(64, 60);
  // The collar is v % 3, the same value as acc. Animals without an accessory therefore wear the V
  // neck, those with a scarf the round stripe, and those with a hat the chest stripe.
  shoulders(p, pal.body, v);
  p.setPen(QPen(kInk, 1.6));
  switch (k) {
    case Cat: {
      p.setBrush(pal.fur);
      // Both ears are open subpaths in one path. Filling closes them implicitly, but no line is
      // stroked along the base, where the head ellipse painted next covers the join.
      QPainterPath ears;
      ears.moveTo(hc.x() - 28, hc.y() - 4);
      ears.lineTo(hc.x() - 26, hc.y() - 34);
      ears.lineTo(hc.x() - 8, hc.y() - 22);
      ears.moveTo(hc.x() + 28, hc.y() - 4);
      ears.lineTo(hc.x() + 26, hc.y() - 34);
      ears.lineTo(hc.x() + 8, hc.y() - 22);
      p.drawPath(ears);
      p.drawEllipse(hc, 30, 26);
      p.setBrush(QColor(0xF6, 0xA8, 0xB8));
      p.setPen(Qt::NoPen);
      QPainterPath inner;
      inner.moveTo(hc.x() - 24, hc.y() - 12);
      inner.lineTo(hc.x() - 23, hc.y() - 28);
      inner.lineTo(hc.x() - 12, hc.y() - 20);
      inner.moveTo(hc.x() + 24, hc.y() - 12);
      inner.lineTo(hc.x() + 23, hc.y() - 28);
      inner.lineTo(hc.x() + 12, hc.y() - 20);
      p.drawPath(inner);
      // Within the range 0 to 11, v / 4 is the fur index, so the stripes go with the first fur
      // colour, variants 0 to 3.
      if (v / 4 == 0) {  // tabby stripes
        p.setPen(QPen(pal.fur.darker(135), 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(hc + QPointF(0, -25), hc + QPointF(0, -16));
        p.drawLine(hc + QPointF(-7, -24), hc + QPointF(-5, -16));
        p.drawLine(hc + QPointF(7, -24), hc + QPointF(5, -16));
      }
      p.setPen(Qt::NoPen);
      p.setBrush(pal.light);
      p.drawEllipse(hc + QPointF(0, 12), 14, 9);
      p.setBrush(QColor(0x9A, 0xD2, 0x4A));
      p.drawEllipse(hc + QPointF(-11, -2), 5, 5.5);
      p.drawEllipse(hc + QPointF(11, -2), 5, 5.5);
      p.setBrush(kInk);
      p.drawEllipse(hc + QPointF(-11, -2), 1.6, 4.5);
      p.drawEllipse(hc + QPointF(11, -2), 1.6, 4.5);
      p.setBrush(QColor(0xE8, 0x6A, 0x8A));
      QPainterPath nose;
      nose.moveTo(hc.x() - 3.5, hc.y() + 6);
      nose.lineTo(hc.x() + 3.5, hc.y() + 6);
      nose.lineTo(hc.x(), hc.y() + 10);
      nose.closeSubpath();
      p.drawPath(nose);
      p.setPen(QPen(kInk, 1.2, Qt::SolidLine, Qt::RoundCap));
      // The outer loop takes the left and right side through the sign s. The whiskers start 2.5
      // units apart and end 5 apart, which spreads them: the first rises from 12 to 8, the last
      // drops from 17 to 18.
      for (int s = -1; s <= 1; s += 2)
        for (int i = 0; i < 3; ++i)
          p.drawLine(hc + QPointF(s * 12, 12 + i * 2.5), hc + QPointF(s * 30, 8 + i * 5));
      p.setBrush(Qt::NoBrush);
      // The cat mouth is two lower arcs side by side that meet at the centre line. Dog, bear and
      // panda use the same construction with wider arcs.
      p.drawArc(QRectF(hc.x() - 6, hc.y() + 8, 6, 6), 200 * 16, 140 * 16);
      p.drawArc(QRectF(hc.x(), hc.y() + 8, 6, 6), 200 * 16, 140 * 16);
      break;
    }
    case Dog: {
      p.setBrush(pal.fur.darker(125));
      p.drawEllipse(QPointF(hc.x() - 27, hc.y() - 2), 9, 20);
      p.drawEllipse(QPointF(hc.x() + 27, hc.y() - 2), 9, 20);
      p.setBrush(pal.fur);
      p.drawEllipse(hc, 26, 27);
      p.setPen(Qt::NoPen);
      // Dogs of the second fur colour, variants 4 to 7, have no patch. The patch shares its centre
      // with the right eye and has to be painted before it.
      if (v / 4 != 1) {  // a patch over one eye
        p.setBrush(pal.fur.darker(140));
        p.drawEllipse(hc + QPointF(10, -5), 8, 9);
      }
      p.setBrush(pal.light);
      p.drawEllipse(hc + QPointF(0, 12), 14, 11);
      p.setBrush(kInk);
      p.drawEllipse(hc + QPointF(-10, -5), 3.5, 4);
      p.drawEllipse(hc + QPointF(10, -5), 3.5, 4);
      p.drawEllipse(hc + QPointF(0, 6), 6, 4.5);
      p.setBrush(Qt::white);
      p.drawEllipse(hc + QPointF(-9, -6.5), 1.2, 1.2);
      p.drawEllipse(hc + QPointF(11, -6.5), 1.2, 1.2);
      p.setBrush(QColor(0xE8, 0x5A, 0x7A));
      p.drawRoundedRect(QRectF(hc.x() - 4, hc.y() + 14, 8, 10), 4, 4);
      p.setPen(QPen(kInk, 1.4, Qt::SolidLine, Qt::RoundCap));
      p.setBrush(Qt::NoBrush);
      p.drawLine(hc + QPointF(0, 10), hc + QPointF(0, 14));
      p.drawArc(QRectF(hc.x() - 8, hc.y() + 10, 8, 6), 200 * 16, 140 * 16);
      p.drawArc(QRectF(hc.x(), hc.y() + 10, 8, 6), 200 * 16, 140 * 16);
      break;
    }
    case Fox: {
      p.setBrush(pal.fur);
      QPainterPath ears;
      ears.moveTo(hc.x() - 30, hc.y() - 2);
      ears.lineTo(hc.x() - 24, hc.y() - 40);
      ears.lineTo(hc.x() - 6, hc.y() - 22);
      ears.moveTo(hc.x() + 30, hc.y() - 2);
      ears.lineTo(hc.x() + 24, hc.y() - 40);
      ears.lineTo(hc.x() + 6, hc.y() - 22);
      p.drawPath(ears);
      QPainterPath head;
      head.moveTo(hc.x() - 32, hc.y() - 8);
      head.cubicTo(hc.x() - 30, hc.y() - 30, hc.x() + 30, hc.y() - 30, hc.x() + 32, hc.y() - 8);
      head.cubicTo(hc.x() + 30, hc.y() + 10, hc.x() + 8, hc.y() + 26, hc.x(), hc.y() + 28);
      head.cubicTo(hc.x() - 8, hc.y() + 26, hc.x() - 30, hc.y() + 10, hc.x() - 32, hc.y() - 8);
      p.drawPath(head);
      p.setPen(Qt::NoPen);
      p.setBrush(pal.light);
      QPainterPath cheeks;
      cheeks.moveTo(hc.x() - 31, hc.y() - 4);
      // The cheeks start 31 units from the centre where the head has 32, which leaves the head's
      // outline visible at the sides. Both shapes end in the same chin point, 28 below the centre.
      cheeks.cubicTo(hc.x() - 20, hc.y() + 4, hc.x() - 6, hc.y() + 2, hc.x(), hc.y() + 6);
      cheeks.cubicTo(hc.x() + 6, hc.y() + 2, hc.x() + 20, hc.y() + 4, hc.x() + 31, hc.y() - 4);
      cheeks.cubicTo(hc.x() + 28, hc.y() + 12, hc.x() + 8, hc.y() + 26, hc.x(), hc.y() + 28);
      cheeks.cubicTo(hc.x() - 8, hc.y() + 26, hc.x() - 28, hc.y() + 12, hc.x() - 31, hc.y() - 4);
      p.drawPath(cheeks);
      p.setBrush(kInk);
      QPainterPath inner;
      inner.moveTo(hc.x() - 26, hc.y() - 14);
      inner.lineTo(hc.x() - 23, hc.y() - 34);
      inner.lineTo(hc.x() - 12, hc.y() - 23);
      inner.moveTo(hc.x() + 26, hc.y() - 14);
      inner.lineTo(hc.x() + 23, hc.y() - 34);
      inner.lineTo(hc.x() + 12, hc.y() - 23);
      p.drawPath(inner);
      p.drawEllipse(hc + QPointF(-11, -6), 3.4, 4.2);
      p.drawEllipse(hc + QPointF(11, -6), 3.4, 4.2);
      p.drawEllipse(hc + QPointF(0, 22), 4.5, 3.5);
      break;
    }
    // Bear and panda share shape, muzzle and mouth. They differ in the ear colour and in the eye
    // area, where the panda gets tilted patches and white eyeballs and the bear gets inner ears
    // and plain eyes.
    case Bear:
    case Panda: {
      const bool panda = (k == Panda);
      const QColor ear = panda ? pal.light : pal.fur;
      p.setBrush(ear);
      p.drawEllipse(hc + QPointF(-22, -22), 10, 10);
      p.drawEllipse(hc + QPointF(22, -22), 10, 10);
      p.setBrush(pal.fur);
      p.drawEllipse(hc, 29, 26);
      p.setPen(Qt::NoPen);
      if (panda) {
        p.setBrush(pal.light);
        p.save();
        // Moving the origin to the patch before rotating turns the ellipse about its own centre.
        // In the opposite order the patch would swing around the frame's origin. The save and
        // restore keep the tilt away from the second patch, which is turned the other way.
        p.translate(hc + QPointF(-11, -3));
        p.rotate(-30);
        p.drawEllipse(QPointF(0, 0), 8, 10);
        p.restore();
        p.save();
        p.translate(hc + QPointF(11, -3));
        p.rotate(30);
        p.drawEllipse(QPointF(0, 0), 8, 10);
        p.restore();
        p.setBrush(Qt::white);
        p.drawEllipse(hc + QPointF(-10, -4), 3.4, 3.4);
        p.drawEllipse(hc + QPointF(10, -4), 3.4, 3.4);
        p.setBrush(kInk);
        p.drawEllipse(hc + QPointF(-10, -4), 2, 2);
        p.drawEllipse(hc + QPointF(10, -4), 2, 2);
      } else {
        p.setBrush(pal.light);
        p.drawEllipse(hc + QPointF(-22, -22), 5, 5);
        p.drawEllipse(hc + QPointF(22, -22), 5, 5);
        p.setBrush(kInk);
        p.drawEllipse(hc + QPointF(-11, -5), 3.4, 3.8);
        p.drawEllipse(hc + QPointF(11, -5), 3.4, 3.8);
      }
      // The panda cannot use light for the muzzle, since that holds its dark colour, and pure
      // white would vanish against the fur, so it gets a pale grey.
      p.setBrush(panda ? QColor(0xF2, 0xF2, 0xF2) : pal.light);
      p.drawEllipse(hc + QPointF(0, 11), 12, 9);
      p.setBrush(kInk);
      p.drawEllipse(hc + QPointF(0, 7), 5, 3.5);
      p.setPen(QPen(kInk, 1.4, Qt::SolidLine, Qt::RoundCap));
      p.setBrush(Qt::NoBrush);
      p.drawLine(hc + QPointF(0, 10), hc + QPointF(0, 14));
      p.drawArc(QRectF(hc.x() - 7, hc.y() + 11, 7, 6), 200 * 16, 140 * 16);
      p.drawArc(QRectF(hc.x(), hc.y() + 11, 7, 6), 200 * 16, 140 * 16);
      break;
    }
    case Owl: {
      p.setBrush(pal.fur);
      QPainterPath body;
      body.moveTo(hc.x() - 30, hc.y() - 30);
      body.lineTo(hc.x() - 18, hc.y() - 22);
      body.quadTo(hc.x(), hc.y() - 30, hc.x() + 18, hc.y() - 22);
      body.lineTo(hc.x() + 30, hc.y() - 30);
      body.cubicTo(hc.x() + 36, hc.y(), hc.x() + 30, hc.y() + 30, hc.x(), hc.y() + 30);
      body.cubicTo(hc.x() - 30, hc.y() + 30, hc.x() - 36, hc.y(), hc.x() - 30, hc.y() - 30);
      p.drawPath(body);
      p.setBrush(pal.light);
      // The outline pen from before the switch is still active, which rings the two face discs. It
      // is turned off right after them, so the iris and pupil have no edge.
      p.drawEllipse(hc + QPointF(-12, -6), 11, 11);
      p.drawEllipse(hc + QPointF(12, -6), 11, 11);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0xF2, 0xA9, 0x1E));
      p.drawEllipse(hc + QPointF(-12, -6), 6.5, 6.5);
      p.drawEllipse(hc + QPointF(12, -6), 6.5, 6.5);
      p.setBrush(kInk);
      p.drawEllipse(hc + QPointF(-12, -6), 3.5, 3.5);
      p.drawEllipse(hc + QPointF(12, -6), 3.5, 3.5);
      p.setBrush(QColor(0xE0, 0x8A, 0x1E));
      QPainterPath beak;
      beak.moveTo(hc.x() - 4, hc.y() + 4);
      beak.lineTo(hc.x() + 4, hc.y() + 4);
      beak.lineTo(hc.x(), hc.y() + 13);
      beak.closeSubpath();
      p.drawPath(beak);
      p.setPen(QPen(pal.fur.darker(130), 1.4));
      p.setBrush(Qt::NoBrush);
      for (int i = 0; i < 3; ++i)
        p.drawArc(QRectF(hc.x() - 14 + i * 9, hc.y() + 16, 9, 7), 200 * 16, 140 * 16);
      break;
    }
    case Raven: {
      p.setBrush(pal.fur);
      QPainterPath head;
      head.moveTo(hc.x() - 6, hc.y() - 30);
      head.cubicTo(hc.x() + 2, hc.y() - 40, hc.x() + 10, hc.y() - 34, hc.x() + 8, hc.y() - 27);
      head.cubicTo(hc.x() + 28, hc.y() - 24, hc.x() + 32, hc.y(), hc.x() + 26, hc.y() + 18);
      head.cubicTo(hc.x() + 18, hc.y() + 32, hc.x() - 18, hc.y() + 32, hc.x() - 26, hc.y() + 18);
      head.cubicTo(hc.x() - 32, hc.y(), hc.x() - 28, hc.y() - 26, hc.x() - 6, hc.y() - 30);
      p.drawPath(head);
      p.setPen(Qt::NoPen);
      p.setBrush(pal.light);
      p.drawEllipse(hc + QPointF(-10, -16), 8, 4);
      p.setBrush(Qt::white);
      p.drawEllipse(hc + QPointF(-11, -4), 6, 6);
      p.drawEllipse(hc + QPointF(11, -4), 6, 6);
      p.setBrush(kInk);
      p.drawEllipse(hc + QPointF(-10, -3.5), 3.5, 3.5);
      p.drawEllipse(hc + QPointF(10, -3.5), 3.5, 3.5);
      p.setBrush(Qt::white);
      p.drawEllipse(hc + QPointF(-9, -5), 1.2, 1.2);
      p.drawEllipse(hc + QPointF(11, -5), 1.2, 1.2);
      p.setPen(QPen(kInk, 1.2));
      // Gradient points are in drawing coordinates, hence the hc.y() terms; they run from 2 to 24
      // below the head centre, about the length of the beak.
      QLinearGradient bg(0, hc.y() + 2, 0, hc.y() + 24);
      bg.setColorAt(0, QColor(0x8A, 0x90, 0xA0));
      bg.setColorAt(1, QColor(0x4A, 0x50, 0x60));
      p.setBrush(bg);
      QPainterPath beak;
      beak.moveTo(hc.x() - 8, hc.y() + 4);
      beak.quadTo(hc.x(), hc.y() + 1, hc.x() + 8, hc.y() + 4);
      beak.quadTo(hc.x() + 3, hc.y() + 14, hc.x(), hc.y() + 25);
      beak.quadTo(hc.x() - 3, hc.y() + 14, hc.x() - 8, hc.y() + 4);
      p.drawPath(beak);
      break;
    }
    case Rabbit: {
      p.setBrush(pal.fur);
      // Each ear reaches from 58 to 14 above hc. The head is painted later with its top at 20
      // above, so it covers the lowest 6 units and the ears appear to grow from behind it.
      p.drawEllipse(QPointF(hc.x() - 11, hc.y() - 36), 7, 22);
      p.drawEllipse(QPointF(hc.x() + 11, hc.y() - 36), 7, 22);
      p.setPen(Qt::NoPen);
      p.setBrush(pal.light);
      p.drawEllipse(QPointF(hc.x() - 11, hc.y() - 36), 3.5, 16);
      p.drawEllipse(QPointF(hc.x() + 11, hc.y() - 36), 3.5, 16);
      p.setPen(QPen(kInk, 1.6));
      p.setBrush(pal.fur);
      p.drawEllipse(hc + QPointF(0, 4), 26, 24);
      p.setPen(Qt::NoPen);
      p.setBrush(kInk);
      p.drawEllipse(hc + QPointF(-10, 0), 3.6, 4.2);
      p.drawEllipse(hc + QPointF(10, 0), 3.6, 4.2);
      p.setBrush(pal.light);
      p.drawEllipse(hc + QPointF(0, 10), 3.6, 2.8);
      p.drawEllipse(hc + QPointF(-16, 11), 4.5, 3);
      p.drawEllipse(hc + QPointF(16, 11), 4.5, 3);
      p.setPen(QPen(kInk, 1));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(hc.x() - 3.5, hc.y() + 16, 3.5, 5));
      p.drawRect(QRectF(hc.x(), hc.y() + 16, 3.5, 5));
      p.setPen(QPen(kInk, 1.4, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(hc + QPointF(0, 12.5), hc + QPointF(0, 16));
      break;
    }
    case Robot: {
      p.setPen(QPen(kInk, 1.6));
      p.setBrush(pal.fur.darker(110));
      // The antenna comes before the head, whose top edge at 28 above the centre then covers the
      // foot of the rod.
      p.drawLine(hc + QPointF(0, -28), hc + QPointF(0, -38));
      p.setBrush(QColor(0xEB, 0x57, 0x57));
      p.drawEllipse(hc + QPointF(0, -40), 4, 4);
      p.setBrush(pal.fur.darker(115));
      p.drawRoundedRect(QRectF(hc.x() - 33, hc.y() - 8, 8, 16), 2, 2);
      p.drawRoundedRect(QRectF(hc.x() + 25, hc.y() - 8, 8, 16), 2, 2);
      QLinearGradient g(0, hc.y() - 28, 0, hc.y() + 26);
      g.setColorAt(0, pal.fur.lighter(115));
      g.setColorAt(1, pal.fur.darker(115));
      p.setBrush(g);
      p.drawRoundedRect(QRectF(hc.x() - 26, hc.y() - 28, 52, 52), 10, 10);
      p.setBrush(QColor(0x1E, 0x28, 0x36));
      p.drawRoundedRect(QRectF(hc.x() - 20, hc.y() - 18, 40, 20), 6, 6);
      p.setPen(Qt::NoPen);
      p.setBrush(pal.light);
      // The second body colour, variants 4 to 7, has bar-shaped eyes; the other two have round
      // ones.
      if (v / 4 == 1) {
        p.drawRect(QRectF(hc.x() - 14, hc.y() - 10, 9, 4));
        p.drawRect(QRectF(hc.x() + 5, hc.y() - 10, 9, 4));
      } else {
        p.drawEllipse(hc + QPointF(-9, -8), 4.5, 4.5);
        p.drawEllipse(hc + QPointF(9, -8), 4.5, 4.5);
      }
      p.setBrush(QColor(0x1E, 0x28, 0x36));
      for (int i = 0; i < 5; ++i) p.drawRect(QRectF(hc.x() - 12 + i * 5, hc.y() + 9, 3, 8));
      break;
    }
    default:
      break;
  }

  // Accessory.
  if (acc == 1) {  // scarf
    // The creature's number shifts the colour, so different animals with the same variant wear
    // different scarves. For a dog in variant 4 this is (12 + 1) % 10 = 3.
    const QColor s = kShirts[(v * 3 + int(k)) % 10];
    p.setPen(QPen(kInk, 1.4));
    p.setBrush(s);
    p.drawRoundedRect(QRectF(36, 86, 56, 11), 5, 5);
    p.drawRoundedRect(QRectF(68, 92, 10, 22), 4, 4);
    p.setPen(QPen(s.lighter(140), 2));
    p.drawLine(QPointF(46, 88), QPointF(44, 95));
    p.drawLine(QPointF(56, 88), QPointF(54, 95));
  } else if (acc == 2) {  // hat: party cone, top hat or beanie by palette
    // Hats occur for v = 2, 5, 8 and 11, so v / 3 is 0 to 3. A cat gets cone, top hat, beanie and
    // cone again; adding the creature's number starts the next animal one hat further on.
    const int hat = (v / 3 + int(k)) % 3;
    p.setPen(QPen(kInk, 1.4));
    if (hat == 0) {
      QPainterPath cone;
      cone.moveTo(hc.x() + 2, hc.y() - 26);
      cone.lineTo(hc.x() + 24, hc.y() - 58);
      cone.lineTo(hc.x() + 26, hc.y() - 20);
      cone.closeSubpath();
      p.setBrush(kShirts[(v + 7) % 10]);
      p.drawPath(cone);
      p.setBrush(QColor(0xF2, 0xC9, 0x4C));
      p.drawEllipse(QPointF(hc.x() + 24, hc.y() - 58), 3.5, 3.5);
    } else if (hat == 1) {
      p.setBrush(QColor(0x2A, 0x2A, 0x32));
      p.drawRoundedRect(QRectF(hc.x() - 24, hc.y() - 32, 48, 6), 3, 3);
      p.drawRect(QRectF(hc.x() - 15, hc.y() - 56, 30, 25));
      p.setPen(Qt::NoPen);
      p.setBrush(kShirts[(v + 2) % 10]);
      p.drawRect(QRectF(hc.x() - 15, hc.y() - 38, 30, 5));
    } else {
      p.setBrush(kShirts[(v + 5) % 10]);
      // The chord is the upper half of the ellipse, with its flat side 27 above the head centre.
      // The cuff painted next spans 31 to 22 above it and hides that cut edge.
      p.drawChord(QRectF(hc.x() - 27, hc.y() - 50, 54, 46), 0, 180 * 16);
      p.setBrush(kShirts[(v + 5) % 10].darker(120));
      p.drawRoundedRect(QRectF(hc.x() - 28, hc.y() - 31, 56, 9), 4, 4);
      p.setBrush(Qt::white);
      p.drawEllipse(QPointF(hc.x(), hc.y() - 52), 5, 5);
    }
  }
}

// Draws avatar number frame, counted from 1 to 180, into a square with its origin at the top left.
// It sets the round clip, enlarges the picture slightly and passes the number on to humanAvatar or
// animalAvatar. The painter's clip and transform are restored at the end.
void drawAvatar(QPainter& p, int frame) {
  p.save();
  QPainterPath clip;
  clip.addEllipse(kAvC, kAvR, kAvR);
  // The clip is set before the scaling so that the circle keeps its radius of 61; afterwards it
  // would grow to 67.1 and pass the frame's edge. Intersecting keeps a clip the caller has already
  // set.
  p.setClipPath(clip, Qt::IntersectClip);
  // A little larger than drawn, so the face reads well in the small seat badges.
  p.translate(64, 62);
  p.scale(1.1, 1.1);
  p.translate(-64, -60);
  // The 180 frames make 36 groups, hence 72 people and 108 creatures. Frame 8 gives i = 7, group
  // 1, slot 2, so a = 3, a bear in variant 0; frame 180 gives a = 107, a robot in variant 11.
  const int i = frame - 1;  // groups of five: two people, three creatures
  const int group = i / 5, slot = i % 5;
  if (slot < 2) {
    humanAvatar(p, group * 2 + slot);
  } else {
    const int a = group * 3 + (slot - 2);  // 0..107
    // The remainder selects the creature and the quotient its variant, so all nine creatures
    // appear before a variant repeats, and 108 / 9 gives 12 variants of each.
    animalAvatar(p, Kind(a % kKinds), a / kKinds);
  }
  p.restore();
}

// Repeats the frame arithmetic of drawAvatar, so the two must change together or labels and
// pictures drift apart. Numbers in the text count from 1: frame 1 is "person 1", frame 3 "cat 1"
// and frame 180 "robot 12".
QString avatarLabel(int frame) {
  static const char* kinds[] = {"cat", "dog", "fox", "bear", "owl", "raven", "rabbit", "panda", "robot"};
  const int i = frame - 1, group = i / 5, slot = i % 5;
  if (slot < 2) return QStringLiteral("person %1").arg(group * 2 + slot + 1);
  const int a = group * 3 + (slot - 2);
  return QStringLiteral("%1 %2").arg(QLatin1String(kinds[a % kKinds])).arg(a / kKinds + 1);
}

// ---------------------------------------------------------------- emotes

constexpr double EM = 64;
// Centre of the face disc, from which eyes, mouth and most extras are placed. With the disc's
// radius of 27 the face covers x 5 to 59 and y 6 to 60 of the 64-unit frame, leaving a thin border
// for the extras.
const QPointF kEmC(32, 33);

// These three lists are the building blocks of a face. Each is handled by its own switch in
// emoteEyes, emoteMouth or emoteExtra, so a new value needs a case there or that part of the face
// is left out.
enum Eyes { EDot, EHappy, EWide, EWink, EClosed, EHearts, EStars, EAngry, ESad, EShades, EX, ESpiral, ERoll, ESide };
enum Mouth { MSmile, MGrin, MFlat, MO, MFrown, MTongue, MWavy, MTeeth, MSmirk, MKiss, MWail };
enum Extra { XNone, XTear, XTears, XSweat, XBlush, XSteam, XZzz, XHalo, XHorns, XParty, XQuestion, XBang, XHourglass };

void faceDisc(QPainter& p, const QColor& base) {
  // The light comes from the upper left. The far rim of the disc is about 12.8 + 27 = 39.8 units
  // from the gradient's centre, beyond its radius of 36, so the lower right edge takes the full
  // dark tone.
  QRadialGradient g(kEmC + QPointF(-8, -10), 36);
  g.setColorAt(0, base.lighter(125));
  g.setColorAt(0.7, base);
  g.setColorAt(1, base.darker(125));
  p.setPen(QPen(base.darker(170), 1.4));
  p.setBrush(g);
  p.drawEllipse(kEmC, 27, 27);
}

// Draws the eyes on a face whose disc is already painted. The brush starts switched off for the
// line-drawn styles, and the filled ones set their own. Wink and the angry and sad eyes change the
// pen halfway, filling the eye without an outline and then stroking the line.
void emoteEyes(QPainter& p, Eyes e) {
  const QPointF l = kEmC + QPointF(-9.5, -6), r = kEmC + QPointF(9.5, -6);
  const QPen ink(kInk, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setBrush(Qt::NoBrush);
  switch (e) {
    case EDot:
      p.setPen(Qt::NoPen);
      p.setBrush(kInk);
      p.drawEllipse(l, 3, 4);
      p.drawEllipse(r, 3, 4);
      break;
    case EHappy:
      p.setPen(ink);
      p.drawArc(QRectF(l.x() - 5, l.y() - 2, 10, 8), 20 * 16, 140 * 16);
      p.drawArc(QRectF(r.x() - 5, r.y() - 2, 10, 8), 20 * 16, 140 * 16);
      break;
    case EWide:
      p.setPen(QPen(kInk, 1.2));
      p.setBrush(Qt::white);
      p.drawEllipse(l, 5.5, 6.5);
      p.drawEllipse(r, 5.5, 6.5);
      p.setPen(Qt::NoPen);
      p.setBrush(kInk);
      p.drawEllipse(l, 2.6, 2.6);
      p.drawEllipse(r, 2.6, 2.6);
      break;
    case EWink:
      p.setPen(Qt::NoPen);
      p.setBrush(kInk);
      p.drawEllipse(l, 3, 4);
      p.setPen(ink);
      p.drawLine(r + QPointF(-5, 1), r + QPointF(0, -2));
      p.drawLine(r + QPointF(0, -2), r + QPointF(5, 1));
      break;
    case EClosed:
      p.setPen(ink);
      p.drawArc(QRectF(l.x() - 5, l.y() - 4, 10, 8), 200 * 16, 140 * 16);
      p.drawArc(QRectF(r.x() - 5, r.y() - 4, 10, 8), 200 * 16, 140 * 16);
      break;
    case EHearts:
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0xE5, 0x2B, 0x50));
      p.drawPath(suitPath(Suit::Hearts, l, 13));
      p.drawPath(suitPath(Suit::Hearts, r, 13));
      break;
    case EStars:
      p.setPen(QPen(QColor(0xB0, 0x70, 0x00), 0.8));
      p.setBrush(QColor(0xFF, 0xE0, 0x40));
      p.drawPath(starPath(l, 7, 3, 5));
      p.drawPath(starPath(r, 7, 3, 5));
      break;
    case EAngry:
    case ESad:
      p.setPen(Qt::NoPen);
      p.setBrush(kInk);
      p.drawEllipse(l + QPointF(0, 1), 2.8, 3.4);
      p.drawEllipse(r + QPointF(0, 1), 2.8, 3.4);
      p.setPen(ink);
      // The brows are mirrored, and the slope carries the mood. Angry brows run down towards the
      // nose, from 6 to 2 above the eye centre, while sad ones rise towards it, from 3 to 7 above.
      if (e == EAngry) {
        p.drawLine(l + QPointF(-6, -6), l + QPointF(4, -2));
        p.drawLine(r + QPointF(6, -6), r + QPointF(-4, -2));
      } else {
        p.drawLine(l + QPointF(-6, -3), l + QPointF(4, -7));
        p.drawLine(r + QPointF(6, -3), r + QPointF(-4, -7));
      }
      break;
    case EShades: {
      p.setPen(QPen(kInk, 1.4));
      p.setBrush(QColor(0x14, 0x14, 0x1E));
      // Both lenses are placed from the face centre instead of the eye positions, as the frame is
      // one shape mirrored about the middle. Moving l and r does not move the glasses.
      QPainterPath g;
      g.moveTo(kEmC.x() - 20, kEmC.y() - 11);
      g.lineTo(kEmC.x() - 2, kEmC.y() - 11);
      g.quadTo(kEmC.x() - 3, kEmC.y() + 1, kEmC.x() - 11, kEmC.y() + 1);
      g.quadTo(kEmC.x() - 19, kEmC.y() + 1, kEmC.x() - 20, kEmC.y() - 11);
      g.moveTo(kEmC.x() + 20, kEmC.y() - 11);
      g.lineTo(kEmC.x() + 2, kEmC.y() - 11);
      g.quadTo(kEmC.x() + 3, kEmC.y() + 1, kEmC.x() + 11, kEmC.y() + 1);
      g.quadTo(kEmC.x() + 19, kEmC.y() + 1, kEmC.x() + 20, kEmC.y() - 11);
      p.drawPath(g);
      p.drawLine(QPointF(kEmC.x() - 2, kEmC.y() - 10), QPointF(kEmC.x() + 2, kEmC.y() - 10));
      p.setPen(QPen(QColor(255, 255, 255, 170), 1.4, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(kEmC + QPointF(-16, -8), kEmC + QPointF(-13, -5));
      p.drawLine(kEmC + QPointF(6, -8), kEmC + QPointF(9, -5));
      break;
    }
    case EX:
      p.setPen(ink);
      for (const QPointF& c : {l, r}) {
        p.drawLine(c + QPointF(-4, -4), c + QPointF(4, 4));
        p.drawLine(c + QPointF(4, -4), c + QPointF(-4, 4));
      }
      break;
    case ESpiral:
      p.setPen(QPen(kInk, 1.6, Qt::SolidLine, Qt::RoundCap));
      for (const QPointF& c : {l, r}) {
        QPainterPath s;
        for (int i = 0; i <= 40; ++i) {
          // The radius grows with the step while the angle advances 0.42 radians, so 40 steps
          // reach 6 units after 16.8 radians, a little over two and a half turns.
          const double a = i * 0.42, rr = 0.15 * i;
          const QPointF pt = c + QPointF(rr * std::cos(a), rr * std::sin(a));
          if (i == 0) s.moveTo(pt); else s.lineTo(pt);
        }
        p.drawPath(s);
      }
      break;
    case ERoll:
    case ESide: {
      p.setPen(QPen(kInk, 1.2));
      p.setBrush(Qt::white);
      p.drawEllipse(l, 5.5, 5.5);
      p.drawEllipse(r, 5.5, 5.5);
      p.setPen(Qt::NoPen);
      p.setBrush(kInk);
      // The pupil moves 3 units and has a radius of 2.5, so it just touches the rim of the
      // 5.5-unit eye, upwards for a roll and to the right for a sideways look.
      const QPointF off = (e == ERoll) ? QPointF(0, -3) : QPointF(3, 0);
      p.drawEllipse(l + off, 2.5, 2.5);
      p.drawEllipse(r + off, 2.5, 2.5);
      break;
    }
  }
}

// Draws the mouth around a point 10 below the face centre. Grin, tongue and wail share one case
// because each needs an opening whose contents are cut to its shape.
void emoteMouth(QPainter& p, Mouth m) {
  const QPointF c = kEmC + QPointF(0, 10);
  const QPen ink(kInk, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  const QColor inside(0x7A, 0x16, 0x22);
  p.setBrush(Qt::NoBrush);
  switch (m) {
    case MSmile:
      p.setPen(ink);
      p.drawArc(QRectF(c.x() - 11, c.y() - 9, 22, 14), 200 * 16, 140 * 16);
      break;
    case MGrin:
    case MTongue:
    case MWail: {
      QPainterPath path;
      if (m == MWail) {
        path.addEllipse(c + QPointF(0, 2), 9, 7);
      } else {
        path.moveTo(c.x() - 13, c.y() - 3);
        path.quadTo(c.x(), c.y() + 16, c.x() + 13, c.y() - 3);
        path.closeSubpath();
      }
      p.setPen(QPen(kInk, 1.6));
      p.setBrush(inside);
      p.drawPath(path);
      p.save();
      // The clip lets teeth and tongue be simple shapes larger than the opening: the tongue of
      // MTongue reaches 13 below c, while the grin ends at 6.5. This call replaces the current
      // clip instead of intersecting it, so the surrounding save and restore are needed to bring
      // back the earlier one.
      p.setClipPath(path);
      p.setPen(Qt::NoPen);
      if (m == MGrin) {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(c.x() - 13, c.y() - 4, 26, 4.5));
      } else if (m == MTongue) {
        p.setBrush(QColor(0xF0, 0x6A, 0x80));
        p.drawEllipse(c + QPointF(3, 7), 6, 6);
      } else {
        p.setBrush(QColor(0xF0, 0x6A, 0x80));
        p.drawEllipse(c + QPointF(0, 8), 6, 4);
      }
      p.restore();
      break;
    }
    case MFlat:
      p.setPen(ink);
      p.drawLine(c + QPointF(-8, 1), c + QPointF(8, 1));
      break;
    case MO:
      p.setPen(QPen(kInk, 1.6));
      p.setBrush(inside);
      p.drawEllipse(c + QPointF(0, 2), 4.5, 5.5);
      break;
    case MFrown:
      p.setPen(ink);
      p.drawArc(QRectF(c.x() - 9, c.y() - 1, 18, 12), 20 * 16, 140 * 16);
      break;
    case MWavy: {
      p.setPen(ink);
      QPainterPath w;
      w.moveTo(c.x() - 10, c.y() + 1);
      w.cubicTo(c.x() - 6, c.y() - 3, c.x() - 4, c.y() + 5, c.x(), c.y() + 1);
      w.cubicTo(c.x() + 4, c.y() - 3, c.x() + 6, c.y() + 5, c.x() + 10, c.y() + 1);
      p.drawPath(w);
      break;
    }
    case MTeeth:
      p.setPen(QPen(kInk, 1.6));
      p.setBrush(Qt::white);
      p.drawRoundedRect(QRectF(c.x() - 12, c.y() - 4, 24, 9), 3, 3);
      p.drawLine(c + QPointF(-12, 0.5), c + QPointF(12, 0.5));
      // Five vertical lines, 4.5 units apart from -9 to 9, together with the horizontal one split
      // the 24-unit box into two rows of six teeth. The outermost are narrower, 3 units instead of
      // 4.5.
      for (int i = -2; i <= 2; ++i) p.drawLine(c + QPointF(i * 4.5, -4), c + QPointF(i * 4.5, 5));
      break;
    case MSmirk: {
      p.setPen(ink);
      QPainterPath s;
      s.moveTo(c.x() - 9, c.y() + 1);
      s.quadTo(c.x() + 3, c.y() + 5, c.x() + 10, c.y() - 4);
      p.drawPath(s);
      break;
    }
    case MKiss:
      p.setPen(ink);
      // Each arc starts at 270 degrees and spans 180, which is the right half of its ellipse. One
      // above the other they form the puckered lips, like a small figure 3.
      p.drawArc(QRectF(c.x() - 4, c.y() - 4, 6, 5), 270 * 16, 180 * 16);
      p.drawArc(QRectF(c.x() - 4, c.y() + 1, 6, 5), 270 * 16, 180 * 16);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0xE5, 0x2B, 0x50));
      p.drawPath(suitPath(Suit::Hearts, kEmC + QPointF(18, 14), 10));
      break;
  }
}

// Adds the ornament on top of a finished face, so it must run after disc, eyes and mouth. Most
// positions hang on the face centre; the confetti uses frame coordinates because it is spread
// across the frame's top.
void emoteExtra(QPainter& p, Extra x) {
  switch (x) {
    case XNone:
      break;
    case XTear:
    case XTears: {
      p.setPen(QPen(QColor(0x1E, 0x6F, 0xC8), 0.8));
      p.setBrush(QColor(0x6C, 0xC4, 0xFF));
      // Draws a drop with its point at t and its round end 12 units lower, using the pen and brush
      // set just before. The single tear falls on the left, and the right one is added for XTears.
      auto drop = [&](QPointF t) {
        QPainterPath d;
        d.moveTo(t);
        d.cubicTo(t + QPointF(5, 7), t + QPointF(4, 12), t + QPointF(0, 12));
        d.cubicTo(t + QPointF(-4, 12), t + QPointF(-5, 7), t);
        p.drawPath(d);
      };
      drop(kEmC + QPointF(-12, -1));
      if (x == XTears) drop(kEmC + QPointF(12, -1));
      break;
    }
    case XSweat: {
      p.setPen(QPen(QColor(0x1E, 0x6F, 0xC8), 0.8));
      p.setBrush(QColor(0x8C, 0xD4, 0xFF));
      QPainterPath d;
      const QPointF t = kEmC + QPointF(20, -22);
      d.moveTo(t);
      d.cubicTo(t + QPointF(6, 8), t + QPointF(5, 14), t + QPointF(0, 14));
      d.cubicTo(t + QPointF(-5, 14), t + QPointF(-6, 8), t);
      p.drawPath(d);
      break;
    }
    case XBlush:
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0xF0, 0x50, 0x70, 110));
      p.drawEllipse(kEmC + QPointF(-16, 5), 5, 3);
      p.drawEllipse(kEmC + QPointF(16, 5), 5, 3);
      break;
    case XSteam:
      p.setPen(QPen(QColor(0xD0, 0x20, 0x20), 2.4, Qt::SolidLine, Qt::RoundCap));
      for (int i = 0; i < 4; ++i) {
        const QPointF c = kEmC + QPointF(18, -21);
        const double a = qDegreesToRadians(45.0 + i * 90);
        // The four strokes point to the diagonals at 45, 135, 225 and 315 degrees. They begin 2
        // units from the centre and end at 6, which leaves the gap in the middle of the mark.
        p.drawLine(c + QPointF(2 * std::cos(a), 2 * std::sin(a)), c + QPointF(6 * std::cos(a), 6 * std::sin(a)));
      }
      break;
    case XZzz:
      drawText(p, QStringLiteral("z"), kEmC + QPointF(16, -18), 9, QColor(0x3D, 0x5A, 0xFE), true);
      drawText(p, QStringLiteral("Z"), kEmC + QPointF(24, -26), 12, QColor(0x3D, 0x5A, 0xFE), true);
      break;
    case XHalo:
      p.setPen(QPen(QColor(0xFF, 0xD5, 0x4A), 2.6));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(kEmC + QPointF(0, -29), 15, 4);
      break;
    case XHorns: {
      p.setPen(QPen(kInk, 1));
      p.setBrush(QColor(0xC0, 0x20, 0x30));
      QPainterPath h;
      h.moveTo(kEmC + QPointF(-20, -16));
      h.quadTo(kEmC + QPointF(-26, -28), kEmC + QPointF(-22, -33));
      h.quadTo(kEmC + QPointF(-18, -24), kEmC + QPointF(-10, -23));
      h.closeSubpath();
      h.moveTo(kEmC + QPointF(20, -16));
      h.quadTo(kEmC + QPointF(26, -28), kEmC + QPointF(22, -33));
      h.quadTo(kEmC + QPointF(18, -24), kEmC + QPointF(10, -23));
      h.closeSubpath();
      p.drawPath(h);
      break;
    }
    case XParty: {
      p.setPen(QPen(kInk, 1));
      p.setBrush(QColor(0x9B, 0x51, 0xE0));
      QPainterPath cone;
      cone.moveTo(kEmC + QPointF(2, -24));
      cone.lineTo(kEmC + QPointF(16, -40 + 8));
      cone.lineTo(kEmC + QPointF(20, -18));
      cone.closeSubpath();
      p.drawPath(cone);
      p.setBrush(QColor(0xFF, 0xD5, 0x4A));
      p.drawEllipse(kEmC + QPointF(16, -32), 3, 3);
      p.setPen(Qt::NoPen);
      const QColor conf[3] = {QColor(0x2F, 0x80, 0xED), QColor(0xEB, 0x57, 0x57), QColor(0x27, 0xAE, 0x60)};
      for (int i = 0; i < 6; ++i) {
        // Six squares step 9.5 units from x 4 to 51.5, alternate between y 2 and 6 and go twice
        // through the three colours.
        p.setBrush(conf[i % 3]);
        p.drawRect(QRectF(4 + i * 9.5, 2 + (i % 2) * 4, 3, 3));
      }
      break;
    }
    case XQuestion:
      drawText(p, QStringLiteral("?"), kEmC + QPointF(22, -22), 18, QColor(0x2F, 0x80, 0xED), true,
               QStringLiteral("DejaVu Sans"), Qt::white, 2.5);
      break;
    case XBang:
      drawText(p, QStringLiteral("!"), kEmC + QPointF(23, -22), 18, QColor(0xEB, 0x3B, 0x3B), true,
               QStringLiteral("DejaVu Sans"), Qt::white, 2.5);
      break;
    case XHourglass: {
      const QPointF c = kEmC + QPointF(20, -20);
      p.setPen(QPen(QColor(0x6A, 0x44, 0x2C), 1.6));
      p.setBrush(QColor(0xFF, 0xF4, 0xD8));
      // The outline passes through c twice, so one closed path forms two triangles that meet at
      // the waist.
      QPainterPath g;
      g.moveTo(c + QPointF(-6, -9));
      g.lineTo(c + QPointF(6, -9));
      g.lineTo(c + QPointF(0, 0));
      g.lineTo(c + QPointF(6, 9));
      g.lineTo(c + QPointF(-6, 9));
      g.lineTo(c + QPointF(0, 0));
      g.closeSubpath();
      p.drawPath(g);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0xE8, 0xB4, 0x3A));
      QPainterPath sand;
      sand.moveTo(c + QPointF(-4, 8));
      sand.lineTo(c + QPointF(4, 8));
      sand.lineTo(c + QPointF(0, 3));
      sand.closeSubpath();
      sand.moveTo(c + QPointF(-3, -5));
      sand.lineTo(c + QPointF(3, -5));
      sand.lineTo(c + QPointF(0, -1));
      sand.closeSubpath();
      p.drawPath(sand);
      // The caps come last so that they cover the glass's flat top and bottom edges.
      p.setPen(QPen(QColor(0x6A, 0x44, 0x2C), 2.2, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(c + QPointF(-8, -9.5), c + QPointF(8, -9.5));
      p.drawLine(c + QPointF(-8, 9.5), c + QPointF(8, 9.5));
      break;
    }
  }
}

// One row of the face table in drawEmote: the three parts that are combined and the disc colour
// they are painted on.
struct FaceSpec {
  Eyes eyes;
  Mouth mouth;
  Extra extra;
  QColor skin;
  const char* name;
};

const QColor kYellow(0xFF, 0xCC, 0x33);

// Draws a small playing card centred on c and turned by angle degrees, positive being clockwise.
// Because the origin moves first, the card turns about its own centre and the rank and suit turn
// with it. The caller's transform is restored, but the edge colour is the caller's choice and
// marks the card as highlighted or not.
void miniCard(QPainter& p, QPointF c, double angle, const QString& rank, Suit s, const QColor& edge) {
  p.save();
  p.translate(c);
  p.rotate(angle);
  p.setPen(QPen(edge, 1.6));
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(-13, -18, 26, 36), 4, 4);
  drawText(p, rank, QPointF(0, -5), 17, suitColor(s), true);
  p.setPen(Qt::NoPen);
  p.setBrush(suitColor(s));
  p.drawPath(suitPath(s, QPointF(0, 10), 10));
  p.restore();
}

void thumb(QPainter& p, bool up) {
  p.save();
  if (!up) {
    // Moving the origin to the far corner and turning by 180 degrees maps (x, y) to (64 - x, 64 -
    // y), which stays in the frame. The thumb's top at (29, 12) lands at (35, 52). The hand is
    // also flipped sideways, so the cuff moves from the left to the right.
    p.translate(EM, EM);
    p.rotate(180);
  }
  const QColor skin(0xFF, 0xC8, 0x3A);
  p.setPen(QPen(QColor(0xA0, 0x6A, 0x10), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(skin);
  QPainterPath t;
  t.moveTo(22, 30);
  t.lineTo(29, 12);
  t.cubicTo(31, 6, 38, 7, 37, 14);
  t.lineTo(35, 26);
  t.lineTo(48, 26);
  t.cubicTo(53, 26, 54, 32, 50, 34);
  t.cubicTo(54, 36, 53, 41, 49, 42);
  t.cubicTo(52, 44, 51, 49, 47, 50);
  t.cubicTo(49, 53, 47, 56, 43, 56);
  t.lineTo(24, 56);
  t.closeSubpath();
  p.drawPath(t);
  p.setBrush(QColor(0x2F, 0x80, 0xED));
  p.drawRoundedRect(QRectF(10, 28, 13, 30), 3, 3);
  p.restore();
}

// Draws emote number frame, counted from 1 to 48. Frames 2 to 6 are handled first and return; of
// the rest, those up to 30 come from the face table and the others from the switch of symbols. The
// order of the frames has to match the names in emoteLabel.
void drawEmote(QPainter& p, int frame) {
  static const FaceSpec faces[] = {
      {EDot, MSmile, XNone, kYellow, "smile"},
      {EHappy, MGrin, XTears, kYellow, "laughing"},
      {EWink, MTongue, XNone, kYellow, "wink with tongue"},
      {EShades, MSmirk, XNone, kYellow, "cool"},
      {EWide, MO, XNone, kYellow, "surprised"},
      {ESad, MFrown, XTear, QColor(0xF5, 0xC8, 0x4A), "sad"},
      {EAngry, MFrown, XSteam, QColor(0xF2, 0x6B, 0x3A), "angry"},
      {EHearts, MSmile, XBlush, kYellow, "in love"},
      {EStars, MGrin, XNone, kYellow, "star-struck"},
      {EClosed, MO, XZzz, QColor(0xF5, 0xD8, 0x7A), "sleepy"},
      {ESide, MFlat, XQuestion, kYellow, "thinking"},
      {EWide, MTeeth, XSweat, kYellow, "nervous"},
      {ESpiral, MWavy, XNone, QColor(0xC8, 0xE0, 0x6A), "dizzy"},
      {EHappy, MGrin, XParty, kYellow, "party"},
      {EHappy, MSmile, XHalo, kYellow, "angel"},
      {EAngry, MSmirk, XHorns, QColor(0xA8, 0x6B, 0xE0), "devil"},
      {EWink, MKiss, XNone, kYellow, "kiss"},
      {ERoll, MFlat, XNone, kYellow, "eye roll"},
      {EClosed, MWail, XTears, QColor(0xF5, 0xC8, 0x4A), "crying"},
      {EDot, MTeeth, XNone, kYellow, "grimace"},
      {EWide, MO, XBang, kYellow, "shocked"},
      {EHappy, MSmile, XBlush, kYellow, "blushing"},
      {EDot, MFlat, XNone, kYellow, "neutral"},
      {EX, MFlat, XNone, QColor(0xD8, 0xD8, 0xC0), "knocked out"},
      {ESide, MSmirk, XNone, kYellow, "smirk"},
  };
  // The parts are painted in a fixed order: the disc first, as it would cover the others, and the
  // extra last, so that tears, horns and hats lie over the face.
  auto face = [&](const FaceSpec& f) {
    faceDisc(p, f.skin);
    emoteEyes(p, f.eyes);
    emoteMouth(p, f.mouth);
    emoteExtra(p, f.extra);
  };
  const QColor gold(0xE8, 0xA8, 0x1E);
  switch (frame) {
    case 2:  // jack and ace of trump
      miniCard(p, QPointF(24, 34), -14, QStringLiteral("J"), Suit::Spades, gold);
      miniCard(p, QPointF(40, 32), 12, QStringLiteral("A"), Suit::Hearts, gold);
      p.setPen(QPen(QColor(0x9A, 0x60, 0x00), 0.8));
      p.setBrush(QColor(0xFF, 0xD5, 0x4A));
      p.drawPath(starPath(QPointF(52, 12), 8, 3.5, 5));
      return;
    case 3:  // ace of trump
      miniCard(p, QPointF(30, 34), -6, QStringLiteral("A"), Suit::Hearts, gold);
      p.setPen(QPen(QColor(0x9A, 0x60, 0x00), 0.8));
      p.setBrush(QColor(0xFF, 0xD5, 0x4A));
      p.drawPath(starPath(QPointF(50, 14), 9, 4, 5));
      return;
    case 4:  // a lone jack of trump
      miniCard(p, QPointF(28, 36), -6, QStringLiteral("J"), Suit::Spades, QColor(0xD0, 0x30, 0x30));
      drawText(p, QStringLiteral("!"), QPointF(50, 18), 24, QColor(0xEB, 0x3B, 0x3B), true,
               QStringLiteral("DejaVu Sans"), Qt::white, 3);
      return;
    case 5: {
      // This face has its own spec instead of a table row because its frame number falls between
      // the card emotes; a row in the table would shift the index of the faces after it.
      const FaceSpec waiting{ERoll, MFlat, XHourglass, kYellow, "waiting"};
      face(waiting);
      return;
    }
    case 6:  // jack of trump
      miniCard(p, QPointF(30, 34), 6, QStringLiteral("J"), Suit::Spades, gold);
      p.setPen(QPen(QColor(0x9A, 0x60, 0x00), 0.8));
      p.setBrush(QColor(0xFF, 0xD5, 0x4A));
      p.drawPath(starPath(QPointF(50, 14), 9, 4, 5));
      return;
    default:
      break;
  }
  // Frame 1 and 7..31 are faces, 32..48 symbols.
  int f = (frame == 1) ? 0 : frame - 6;
  if (frame <= 30) {
    face(faces[f]);
    return;
  }
  switch (frame) {
    case 31: thumb(p, true); break;
    case 32: thumb(p, false); break;
    case 33:
      p.setPen(QPen(QColor(0x8A, 0x10, 0x20), 1.6));
      p.setBrush(QColor(0xE5, 0x2B, 0x50));
      p.drawPath(suitPath(Suit::Hearts, QPointF(32, 33), 52));
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(255, 255, 255, 120));
      p.drawEllipse(QPointF(20, 22), 5, 3.5);
      break;
    case 34: {
      const QPainterPath h = suitPath(Suit::Hearts, QPointF(32, 33), 52);
      QPainterPath crack;
      crack.moveTo(32, 14);
      crack.lineTo(27, 26);
      crack.lineTo(35, 34);
      crack.lineTo(28, 44);
      crack.lineTo(32, 58);
      p.setPen(QPen(QColor(0x8A, 0x10, 0x20), 1.6));
      p.setBrush(QColor(0xB0, 0x30, 0x48));
      // The whole heart is painted twice, each time tilted and clipped to one side. The turn is
      // about the frame's top left corner, so the halves also shift: the point (32, 33) lands near
      // (31.2, 31.7) on the left and (32.6, 35.2) on the right.
      p.save();
      p.translate(-3, 1);
      p.rotate(-4);
      // Set after the transform, so the clip edge tilts with its half. The left piece ends at x 30
      // and the right one starts at 33, which opens the gap between them.
      p.setClipRect(QRectF(-10, 0, 40, 70));
      p.drawPath(h);
      p.restore();
      p.save();
      p.translate(3, 0);
      p.rotate(4);
      p.setClipRect(QRectF(33, 0, 40, 70));
      p.drawPath(h);
      p.restore();
      break;
    }
    case 35: {  // fire
      QPainterPath outer;
      outer.moveTo(32, 60);
      outer.cubicTo(14, 60, 10, 44, 16, 32);
      outer.cubicTo(18, 40, 22, 42, 24, 40);
      outer.cubicTo(20, 28, 26, 14, 36, 6);
      outer.cubicTo(36, 18, 48, 24, 50, 36);
      outer.cubicTo(52, 30, 50, 26, 48, 24);
      outer.cubicTo(58, 32, 56, 60, 32, 60);
      p.setPen(QPen(QColor(0xB0, 0x30, 0x10), 1.4));
      // The gradient runs over exactly the flame's height, from the tip at y 6 to the base at 60.
      // The inner flame is painted afterwards without an outline, so it looks like a glow and not
      // a second object.
      QLinearGradient g(0, 6, 0, 60);
      g.setColorAt(0, QColor(0xFF, 0x9A, 0x1E));
      g.setColorAt(1, QColor(0xE8, 0x3A, 0x1E));
      p.setBrush(g);
      p.drawPath(outer);
      QPainterPath inner;
      inner.moveTo(32, 58);
      inner.cubicTo(22, 58, 20, 48, 26, 40);
      inner.cubicTo(28, 46, 30, 46, 31, 44);
      inner.cubicTo(30, 36, 34, 30, 38, 26);
      inner.cubicTo(38, 34, 46, 40, 42, 50);
      inner.cubicTo(40, 56, 36, 58, 32, 58);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0xFF, 0xE0, 0x4A));
      p.drawPath(inner);
      break;
    }
    case 36: {  // GG bubble
      p.setPen(QPen(QColor(0x1B, 0x5E, 0x20), 1.6));
      p.setBrush(QColor(0x4C, 0xC2, 0x5A));
      QPainterPath b;
      b.addRoundedRect(QRectF(4, 8, 56, 40), 12, 12);
      QPainterPath tail;
      tail.moveTo(16, 46);
      tail.lineTo(12, 58);
      tail.lineTo(28, 46);
      // Joining the shapes before drawing gives a single outline without a line where the tail
      // meets the bubble. The tail starts at y 46, above the bubble's lower edge at 48, because
      // the two must overlap to merge.
      b = b.united(tail);
      p.drawPath(b);
      drawText(p, QStringLiteral("GG"), QPointF(32, 28), 26, Qt::white, true);
      break;
    }
    case 37:
      p.setPen(QPen(QColor(0xB0, 0x70, 0x00), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.setBrush(QColor(0xFF, 0xD5, 0x4A));
      p.drawPath(starPath(QPointF(32, 34), 28, 12, 5));
      break;
    case 38: {  // trophy
      p.setPen(QPen(QColor(0x9A, 0x60, 0x00), 1.6));
      p.setBrush(QColor(0xFF, 0xC8, 0x2E));
      QPainterPath cup;
      cup.moveTo(16, 10);
      cup.lineTo(48, 10);
      cup.cubicTo(48, 30, 42, 38, 32, 40);
      cup.cubicTo(22, 38, 16, 30, 16, 10);
      p.drawPath(cup);
      p.setBrush(Qt::NoBrush);
      // The handles are half ellipses: 90 degrees plus 180 is the left side, and 270 plus 180 the
      // right side of the next one.
      p.drawArc(QRectF(6, 12, 14, 16), 90 * 16, 180 * 16);
      p.drawArc(QRectF(44, 12, 14, 16), 270 * 16, 180 * 16);
      p.setBrush(QColor(0xFF, 0xC8, 0x2E));
      p.drawRect(QRectF(29, 40, 6, 8));
      p.drawRoundedRect(QRectF(20, 48, 24, 8), 2, 2);
      break;
    }
    case 39: {  // crown
      p.setPen(QPen(QColor(0x9A, 0x60, 0x00), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.setBrush(QColor(0xFF, 0xC8, 0x2E));
      QPainterPath c;
      c.moveTo(8, 48);
      c.lineTo(6, 18);
      c.lineTo(20, 32);
      c.lineTo(32, 12);
      c.lineTo(44, 32);
      c.lineTo(58, 18);
      c.lineTo(56, 48);
      c.closeSubpath();
      p.drawPath(c);
      p.setBrush(QColor(0xE5, 0x2B, 0x50));
      p.drawEllipse(QPointF(32, 40), 4, 4);
      p.setBrush(QColor(0x2F, 0x80, 0xED));
      p.drawEllipse(QPointF(18, 42), 3, 3);
      p.drawEllipse(QPointF(46, 42), 3, 3);
      break;
    }
    case 40: {  // lightning
      QPainterPath b;
      b.moveTo(38, 4);
      b.lineTo(14, 36);
      b.lineTo(30, 36);
      b.lineTo(24, 60);
      b.lineTo(50, 26);
      b.lineTo(34, 26);
      b.closeSubpath();
      p.setPen(QPen(QColor(0xB0, 0x70, 0x00), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.setBrush(QColor(0xFF, 0xE0, 0x3A));
      p.drawPath(b);
      break;
    }
    case 41:
      glossyDisc(p, QPointF(32, 32), 26, QColor(0x27, 0xAE, 0x60));
      p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPolyline(QPolygonF() << QPointF(19, 33) << QPointF(28, 42) << QPointF(45, 22));
      break;
    case 42:
      glossyDisc(p, QPointF(32, 32), 26, QColor(0xEB, 0x3B, 0x3B));
      p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(22, 22), QPointF(42, 42));
      p.drawLine(QPointF(42, 22), QPointF(22, 42));
      break;
    case 43:  // clock
      p.setPen(QPen(QColor(0x2A, 0x3A, 0x5A), 2.4));
      p.setBrush(Qt::white);
      p.drawEllipse(QPointF(32, 33), 25, 25);
      p.setPen(QPen(QColor(0x2A, 0x3A, 0x5A), 2, Qt::SolidLine, Qt::RoundCap));
      for (int i = 0; i < 12; ++i) {
        // Angle 0 points to three o'clock, but twelve marks at 30 degrees close the circle, so the
        // starting point does not matter. Each mark runs from 20 to 22.5 units from the centre,
        // inside the dial's radius of 25.
        const double a = qDegreesToRadians(i * 30.0);
        p.drawLine(QPointF(32 + 20 * std::cos(a), 33 + 20 * std::sin(a)),
                   QPointF(32 + 22.5 * std::cos(a), 33 + 22.5 * std::sin(a)));
      }
      p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::RoundCap));
      // The long hand points straight up with a length of 16. The short one is about 12 long and
      // lies some 24 degrees past three, close to four.
      p.drawLine(QPointF(32, 33), QPointF(32, 17));
      p.drawLine(QPointF(32, 33), QPointF(43, 38));
      break;
    case 44: {  // coffee
      p.setPen(QPen(QColor(0x5A, 0x3A, 0x22), 1.6));
      p.setBrush(Qt::white);
      p.drawRoundedRect(QRectF(12, 24, 32, 30), 6, 6);
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(QColor(0x5A, 0x3A, 0x22), 3));
      p.drawArc(QRectF(38, 29, 14, 14), 270 * 16, 180 * 16);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0x7A, 0x4A, 0x2A));
      // The coffee surface is painted after the cup, covering its top edge at y 24; it spans x 13
      // to 43 inside a cup from 12 to 44.
      p.drawEllipse(QPointF(28, 26), 15, 3);
      p.setPen(QPen(QColor(0xB0, 0xB0, 0xB8), 2.2, Qt::SolidLine, Qt::RoundCap));
      for (int i = 0; i < 3; ++i) {
        QPainterPath s;
        s.moveTo(20 + i * 8, 19);
        s.cubicTo(17 + i * 8, 14, 23 + i * 8, 11, 20 + i * 8, 6);
        p.drawPath(s);
      }
      break;
    }
    case 45:
    // Question and exclamation share one speech bubble and differ in colours and character. As
    // with the GG bubble, the tail's upper corners lie inside the ellipse so that the union leaves
    // no seam.
    case 46: {
      const bool q = frame == 45;
      p.setPen(QPen(q ? QColor(0x1E, 0x4E, 0x9C) : QColor(0x9C, 0x1E, 0x1E), 1.6));
      p.setBrush(q ? QColor(0x2F, 0x80, 0xED) : QColor(0xEB, 0x3B, 0x3B));
      QPainterPath b;
      b.addEllipse(QPointF(32, 28), 26, 22);
      QPainterPath tail;
      tail.moveTo(18, 44);
      tail.lineTo(12, 58);
      tail.lineTo(30, 48);
      b = b.united(tail);
      p.drawPath(b);
      drawText(p, q ? QStringLiteral("?") : QStringLiteral("!"), QPointF(32, 28), 28, Qt::white, true);
      break;
    }
    case 47: {  // a fanned hand, each card's corner showing
      const struct { const char* rank; Suit suit; } hand[4] = {
          {"A", Suit::Clubs}, {"K", Suit::Diamonds}, {"Q", Suit::Spades}, {"J", Suit::Hearts}};
      // The four cards turn about a shared point at the bottom of the frame, by -28, -9, 10 and 29
      // degrees. They are painted from left to right, so each covers the right part of the one
      // before; rank and small suit therefore sit in the left corner. Saving and restoring per
      // card keeps the turns from adding up.
      for (int i = 0; i < 4; ++i) {
        p.save();
        p.translate(32, 60);
        p.scale(0.85, 0.85);
        p.rotate(-28 + i * 19);
        p.setPen(QPen(QColor(0x44, 0x44, 0x50), 1.3));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(-11, -50, 24, 34), 3.5, 3.5);
        const QColor c = suitColor(hand[i].suit);
        drawText(p, QLatin1String(hand[i].rank), QPointF(-4.5, -43), 9, c, true);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPath(suitPath(hand[i].suit, QPointF(-4.5, -34.5), 7));
        p.drawPath(suitPath(hand[i].suit, QPointF(3, -26), 10));
        p.restore();
      }
      break;
    }
    case 48:
      glossyDisc(p, QPointF(32, 32), 27, QColor(0x2A, 0x2C, 0x4A));
      drawFeather(p, QPointF(44, 10), QPointF(20, 54), 12, QColor(0xF0, 0xC8, 0x5A), QColor(0xFF, 0xF4, 0xD0));
      break;
  }
}

// Looks the name up by position without a range check, so frame must lie between 1 and 48. The
// table follows the order of drawEmote, with the card emotes at 2 to 4 and 6 and the symbols from
// 31.
QString emoteLabel(int frame) {
  static const char* names[] = {
      "smile", "jack and ace of trump", "ace of trump", "lone jack of trump", "waiting (hourglass)",
      "jack of trump", "laughing", "wink with tongue", "cool", "surprised", "sad", "angry", "in love",
      "star-struck", "sleepy", "thinking", "nervous", "dizzy", "party", "angel", "devil", "kiss",
      "eye roll", "crying", "grimace", "shocked", "blushing", "neutral", "knocked out", "smirk",
      "thumbs up", "thumbs down", "heart", "broken heart", "fire", "GG", "star", "trophy", "crown",
      "lightning", "yes", "no", "clock", "coffee", "question", "exclamation", "fanned hand", "feather"};
  return QLatin1String(names[frame - 1]);
}

}  // namespace

// Describes the avatar sheet and hands it to writeSheet. 180 frames in 15 columns make twelve full
// rows. The count also fixes how drawAvatar's numbers come out, 72 people and 12 variants of each
// creature, so a larger one would go beyond the ranges the trait formulas are laid out for.
void makeAvatars(Output& out) {
  SheetLayout layout;
  layout.name = QStringLiteral("avatars");
  layout.columns = 15;
  layout.frameW = layout.frameH = AV;
  layout.count = 180;
  layout.draw = drawAvatar;
  layout.label = avatarLabel;
  writeSheet(out, layout);
}

// Describes the emote sheet, six full rows of eight. The count must equal the number of names in
// emoteLabel, which reads its table by frame number, and the highest case in drawEmote, beyond
// which a frame would stay empty.
void makeEmotes(Output& out) {
  SheetLayout layout;
  layout.name = QStringLiteral("emote");
  layout.columns = 8;
  layout.frameW = layout.frameH = EM;
  layout.count = 48;
  layout.draw = drawEmote;
  layout.label = emoteLabel;
  writeSheet(out, layout);
}

}  // namespace art
