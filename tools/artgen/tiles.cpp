// Seamless textures: wallpapers, panel fill, clan banners and player frames.
// Every shape is drawn at its place and shifted by one tile in each direction, so
// the edges meet when the image repeats.
#include "art.h"

#include <QtMath>

namespace art {
namespace {

// Paints repeating textures onto square canvases and hands them to Output to be saved as PNGs
// under gfx/. makeTiles runs the painters in turn; each sets up its canvas through tileCanvas,
// draws, ends the painter and then saves. Seams close in two ways: shapes that can cross an edge
// go through wrapped, while long lines and waves use a spacing that divides the tile, which is 512
// for wallpapers and 256 for the rest. A changed size, spacing or count has to keep that division.
// Scattered patterns draw from fixed seeds.
QColor alpha(const QColor& c, double a) {
  QColor r = c;
  r.setAlphaF(a);
  return r;
}

// Horizontal band of a periodic wave; the period divides the tile so it wraps.
QPainterPath wave(double y, double tile, double period, double amp) {
  // With tile 512 there are 128 steps and the last x is exactly 512, where the sine is back at its
  // starting value for periods such as 128, 256 or 512. The tile must be at least 4, or steps is 0
  // and the division fails.
  QPainterPath w;
  const int steps = int(tile / 4);
  for (int i = 0; i <= steps; ++i) {
    const double x = i * tile / steps;
    const QPointF pt(x, y + amp * std::sin(2 * M_PI * x / period));
    if (i == 0) w.moveTo(pt); else w.lineTo(pt);
  }
  return w;
}

// The painter draws into img, which the caller owns for as long as painting goes on.
void tileCanvas(QImage& img, double size, const QColor& base, QPainter& p) {
  // The image has to be assigned before the painter starts on it. Callers declare the painter
  // ahead of the image, so the image is destroyed first; they must call end() before leaving the
  // scope.
  img = canvas(size, size);
  img.fill(base);
  begin(p, img);
}

// Odd rows sit half a step to the right, so their last suit is centred on the right edge: with T
// 512 and perRow 4, row 1, column 3 gives (3 + 0.5 + 0.5) * 128 = 512. An even perRow keeps the
// stagger going across the top and bottom seam, and a multiple of 4 does the same for the order of
// suits.
void suitScatter(QPainter& p, double T, int perRow, double size, const QColor& c, uint64_t seed) {
  Rng rng(seed);
  const Suit suits[4] = {Suit::Spades, Suit::Hearts, Suit::Clubs, Suit::Diamonds};
  const double step = T / perRow;
  for (int r = 0; r < perRow; ++r)
    for (int q = 0; q < perRow; ++q) {
      const QPointF at((q + 0.5 + (r % 2) * 0.5) * step, (r + 0.5) * step);
      // Drawn once outside the callback, so the shifted copies share one angle and their halves
      // fit together at the edge.
      const double rot = rng.range(-25, 25);
      const Suit s = suits[(r * 3 + q) % 4];
      wrapped(p, T, [&](QPainter& pp) {
        // The callback may run several times on one painter, so its move and turn must be undone
        // before the next copy.
        pp.save();
        pp.translate(at);
        pp.rotate(rot);
        pp.setPen(Qt::NoPen);
        pp.setBrush(c);
        pp.drawPath(suitPath(s, QPointF(0, 0), size));
        pp.restore();
      });
    }
}

// n must be 1 to 9; no other value sets up a canvas, and the painter would never start.
void wallpaper(Output& out, int n) {
  const double T = 512;
  QPainter p;
  QImage img;
  switch (n) {
    case 1: {  // green baize with a fine lattice and faint suits
      tileCanvas(img, T, QColor(0x1E, 0x6B, 0x3C), p);
      p.setPen(QPen(QColor(255, 255, 255, 22), 1.5));
      // Starting at -T and going on to 2 * T makes both slants cover the corners. Since 64 divides
      // 512, a line leaving on the right re-enters on the left at the same height: the one from t
      // = 64 ends its visible part at y = 448, where the one from t = -448 begins.
      for (double t = -T; t <= 2 * T; t += 64) {
        p.drawLine(QPointF(t, 0), QPointF(t + T, T));
        p.drawLine(QPointF(t, 0), QPointF(t - T, T));
      }
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0, 0, 0, 26));
      // y includes T so that the circles cut by the top edge get their other halves at the bottom.
      // Sideways nothing is cut, as a centre at 32 with radius 22 spans 10 to 54.
      for (double y = 0; y <= T; y += 64)
        for (double x = 0; x <= T; x += 64) p.drawEllipse(QPointF(x + 32, y), 22, 22);
      suitScatter(p, T, 8, 16, QColor(255, 255, 255, 20), 11);
      break;
    }
    case 2:  // navy with scattered suits
      tileCanvas(img, T, QColor(0x1B, 0x2A, 0x4A), p);
      // Two layers with separate seeds, so the large and small suits don't tilt alike.
      suitScatter(p, T, 4, 70, QColor(255, 255, 255, 22), 22);
      suitScatter(p, T, 8, 22, QColor(0x8A, 0xB4, 0xFF, 30), 23);
      break;
    case 3: {  // burgundy quatrefoils
      tileCanvas(img, T, QColor(0x5A, 0x14, 0x24), p);
      const double s = 128;
      for (double y = 0; y < T; y += s)
        for (double x = 0; x < T; x += s) {
          wrapped(p, T, [&](QPainter& pp) {
            // The four circles reach 44 from the cell centre at 64 and so stay inside the 128
            // cell. The small star is centred on the cell corner, which lies on the tile edge for
            // x or y of 0 and depends on the wrapped copies.
            const QPointF c(x + s / 2, y + s / 2);
            QPainterPath q;
            q.addEllipse(c + QPointF(0, -22), 22, 22);
            q.addEllipse(c + QPointF(0, 22), 22, 22);
            q.addEllipse(c + QPointF(-22, 0), 22, 22);
            q.addEllipse(c + QPointF(22, 0), 22, 22);
            q = q.simplified();
            pp.setPen(QPen(QColor(0xF0, 0xC0, 0x60, 60), 3));
            pp.setBrush(QColor(0xFF, 0xFF, 0xFF, 10));
            pp.drawPath(q);
            pp.setPen(Qt::NoPen);
            pp.setBrush(QColor(0xF0, 0xC0, 0x60, 50));
            pp.drawPath(starPath(QPointF(x, y), 10, 4, 4, 0));
          });
        }
      break;
    }
    case 4: {  // warm wood planks
      tileCanvas(img, T, QColor(0x7A, 0x4A, 0x2A), p);
      const QColor planks[8] = {QColor(0x80, 0x4E, 0x2C), QColor(0x74, 0x45, 0x26), QColor(0x86, 0x55, 0x30),
                                QColor(0x6E, 0x42, 0x24), QColor(0x7C, 0x4B, 0x2B), QColor(0x88, 0x58, 0x34),
                                QColor(0x72, 0x46, 0x28), QColor(0x7E, 0x50, 0x2E)};
      for (int i = 0; i < 8; ++i) {
        const double y = i * 64;
        p.fillRect(QRectF(0, y, T, 64), planks[i]);
        p.setBrush(Qt::NoBrush);
        for (int g = 0; g < 5; ++g) {
          p.setPen(QPen(QColor(0x3A, 0x20, 0x10, 40 + g * 6), 1.6));
          const double period = (g % 2) ? 256 : 512;
          // The grain stays inside its plank: the lowest line is centred at y + 54 with amplitude
          // 7 and ends near y + 61. Anything past y + 64 would be painted over by the next plank.
          p.drawPath(wave(y + 10 + g * 11, T, period, 3 + g).translated(0, 0));
        }
        p.fillRect(QRectF(0, y, T, 2.5), QColor(0x2A, 0x14, 0x08, 150));
        p.fillRect(QRectF(0, y + 2.5, T, 1.5), QColor(255, 255, 255, 25));
        // Staggers the end joints from plank to plank: 0, 197, 394, then 591 % 512 = 79, and so on
        // without a repeat in the eight rows.
        const double joint = (i * 197) % 512;
        wrapped(p, T, [&](QPainter& pp) {
          pp.fillRect(QRectF(joint, y, 2.5, 64), QColor(0x2A, 0x14, 0x08, 130));
          pp.setPen(Qt::NoPen);
          pp.setBrush(QColor(0x2A, 0x14, 0x08, 90));
          pp.drawEllipse(QPointF(joint + 12, y + 32), 2, 2);
        });
      }
      break;
    }
    case 5: {  // teal waves
      tileCanvas(img, T, QColor(0x0F, 0x5C, 0x63), p);
      p.setBrush(Qt::NoBrush);
      for (int i = 0; i < 16; ++i) {
        p.setPen(QPen(QColor(255, 255, 255, (i % 2) ? 18 : 34), (i % 2) ? 2 : 4));
        // The copies one tile up and down supply the crests that cross the top or bottom edge, as
        // the band at y = 0 swings from -10 to 10. Sideways the period of 128 closes the seam. The
        // 16 bands are an even number, so thick and thin still alternate across it.
        for (int k = -1; k <= 1; ++k) p.drawPath(wave(i * 32 + k * T, T, 128, 10));
      }
      break;
    }
    case 6: {  // purple night sky
      tileCanvas(img, T, QColor(0x2A, 0x1A, 0x4A), p);
      Rng rng(66);
      for (int i = 0; i < 90; ++i) {
        const QPointF at(rng.range(0, T), rng.range(0, T));
        // Every ninth star is large, ten in all. The two size ranges don't meet, so the test r > 5
        // below is enough to tell the pointed stars from the round dots.
        const double r = (i % 9 == 0) ? rng.range(7, 11) : rng.range(1.2, 3.2);
        const int a = int(rng.range(60, 180));
        wrapped(p, T, [&](QPainter& pp) {
          pp.setPen(Qt::NoPen);
          pp.setBrush(QColor(0xFF, 0xF4, 0xD0, a));
          if (r > 5) pp.drawPath(starPath(at, r, r * 0.4, 4, -90));
          else pp.drawEllipse(at, r, r);
        });
      }
      for (int i = 0; i < 3; ++i) {
        const QPointF at(rng.range(0, T), rng.range(0, T));
        wrapped(p, T, [&](QPainter& pp) {
          // The gradient reaches zero alpha at 120, the radius of the circle it fills, so the glow
          // has no visible rim. It is painted over the stars and tints those beneath it.
          QRadialGradient g(at, 120);
          g.setColorAt(0, QColor(0xB0, 0x70, 0xFF, 40));
          g.setColorAt(1, QColor(0xB0, 0x70, 0xFF, 0));
          pp.setPen(Qt::NoPen);
          pp.setBrush(g);
          pp.drawEllipse(at, 120, 120);
        });
      }
      break;
    }
    case 7: {  // charcoal hexagons
      tileCanvas(img, T, QColor(0x2A, 0x2E, 0x36), p);
      // 8 columns of width 64 and 8 double rows: the hex grid repeats every 512 both ways.
      const double w = 64, r = w / std::sqrt(3.0), h = T / 8.0;
      for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col) {
          const QPointF c(col * w + (row % 2) * w / 2, row * h);
          wrapped(p, T, [&](QPainter& pp) {
            QPolygonF hex;
            for (int i = 0; i < 6; ++i) {
              const double a = qDegreesToRadians(60.0 * i + 30);
              // The factor 0.92 shrinks each hexagon about its own centre and leaves a gap to its
              // neighbours. Starting at 30 degrees puts a corner at the top and bottom.
              hex << c + QPointF(r * 0.92 * std::cos(a), r * 0.92 * std::sin(a));
            }
            pp.setPen(QPen(QColor(255, 255, 255, 26), 2));
            // Since 37 % 5 is 2, this holds just when the cell index is a multiple of 5, which
            // lightens 13 of the 64 cells.
            pp.setBrush(QColor(255, 255, 255, ((row * 8 + col) * 37 % 5 == 0) ? 14 : 0));
            pp.drawPolygon(hex);
          });
        }
      break;
    }
    case 8: {  // sunset argyle
      tileCanvas(img, T, QColor(0xB5, 0x54, 0x2A), p);
      const double s = 128;
      for (int r = 0; r < 4; ++r)
        for (int q = 0; q < 4; ++q) {
          const QPointF c(q * s + s / 2, r * s + s / 2);
          p.setPen(Qt::NoPen);
          p.setBrush(((r + q) % 2) ? QColor(0xD9, 0x7A, 0x2E) : QColor(0x9A, 0x3A, 0x3A));
          // Each diamond touches the middle of its cell's sides and never leaves the cell, so no
          // wrapped copies are needed. Four cells a side keep the two colours alternating across
          // the seam.
          QPolygonF d;
          d << c + QPointF(0, -s / 2) << c + QPointF(s / 2, 0) << c + QPointF(0, s / 2) << c + QPointF(-s / 2, 0);
          p.drawPolygon(d);
        }
      p.setPen(QPen(QColor(0xFF, 0xE8, 0xB0, 70), 2, Qt::DashLine));
      for (double t = -T; t <= 2 * T; t += s) {
        p.drawLine(QPointF(t, 0), QPointF(t + T, T));
        p.drawLine(QPointF(t, 0), QPointF(t - T, T));
      }
      break;
    }
    case 9: {  // blue-grey tartan
      tileCanvas(img, T, QColor(0x3A, 0x50, 0x68), p);
      const struct { double at, w; QColor c; } bands[] = {
          {0, 60, QColor(0x22, 0x30, 0x44, 140)},   {96, 20, QColor(0x8A, 0xB4, 0xD8, 70)},
          {160, 8, QColor(0xF0, 0xD0, 0x70, 90)},   {256, 60, QColor(0x22, 0x30, 0x44, 140)},
          {352, 20, QColor(0x8A, 0xB4, 0xD8, 70)},  {420, 4, QColor(0xE0, 0x60, 0x60, 110)},
      };
      // Each band is laid once as a column and once as a row. The colours are translucent, so
      // crossings are tinted twice and form the tartan's stronger squares. Each band must end
      // within 512, because these aren't wrapped.
      for (const auto& b : bands) {
        p.fillRect(QRectF(b.at, 0, b.w, T), b.c);
        p.fillRect(QRectF(0, b.at, T, b.w), b.c);
      }
      p.setPen(QPen(QColor(255, 255, 255, 12), 1));
      for (double t = -T; t <= 2 * T; t += 8) p.drawLine(QPointF(t, 0), QPointF(t + T, T));
      break;
    }
  }
  // Painting has to be finished before the image is read for saving.
  p.end();
  out.save(img, QStringLiteral("gfx/bgTile-%1.png").arg(n));
}

void panelFill(Output& out) {
  const double T = 256;
  QPainter p;
  QImage img;
  tileCanvas(img, T, QColor(0x2B, 0x34, 0x42), p);
  p.setPen(QPen(QColor(255, 255, 255, 10), 1.2));
  // 16 divides 256, so the slanted lines meet at the seams. The dots below lie on these lines,
  // because their x and y differ by a multiple of 32, and they keep clear of the edges.
  for (double t = -T; t <= 2 * T; t += 16) p.drawLine(QPointF(t, 0), QPointF(t + T, T));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 12));
  for (double y = 0; y < T; y += 32)
    for (double x = 0; x < T; x += 32) p.drawEllipse(QPointF(x + 16, y + 16), 1.6, 1.6);
  p.end();
  out.save(img, QStringLiteral("gfx/panelFill.png"));
}

void banners(Output& out) {
  const double T = 256;
  for (int n = 1; n <= 4; ++n) {
    QPainter p;
    QImage img;
    const QColor gold(0xF0, 0xC0, 0x50);
    switch (n) {
      case 1:  // royal blue with gold diamonds
        tileCanvas(img, T, QColor(0x1F, 0x3E, 0x8C), p);
        for (double y = 0; y < T; y += 64)
          for (double x = 0; x < T; x += 64)
            wrapped(p, T, [&](QPainter& pp) {
              pp.setPen(QPen(alpha(gold, 0.5), 2));
              pp.setBrush(alpha(gold, 0.18));
              QPolygonF d;
              // The diamond stays within its 64 cell, reaching 20 from the centre at 32. The dot
              // on the cell corner is what crosses the tile edge.
              const QPointF c(x + 32, y + 32);
              d << c + QPointF(0, -20) << c + QPointF(14, 0) << c + QPointF(0, 20) << c + QPointF(-14, 0);
              pp.drawPolygon(d);
              pp.setPen(Qt::NoPen);
              pp.setBrush(alpha(gold, 0.45));
              pp.drawEllipse(QPointF(x, y), 3, 3);
            });
        break;
      case 2:  // crimson chevrons
        tileCanvas(img, T, QColor(0x9A, 0x1A, 0x2A), p);
        p.setBrush(Qt::NoBrush);
        // Starts above the tile and runs past its bottom so that strokes cut by either edge are
        // completed. Colours repeat every 64, four times in 256. At y = -32 the remainder is -1,
        // which still counts as odd and gives gold.
        for (double y = -32; y < T + 64; y += 32) {
          p.setPen(QPen(((int(y) / 32) % 2) ? alpha(gold, 0.5) : QColor(0, 0, 0, 50), 6, Qt::SolidLine,
                        Qt::FlatCap, Qt::MiterJoin));
          QPainterPath z;
          z.moveTo(-32, y + 16);
          // The zigzag overshoots both sides, from -32 to 288, which keeps its flat ends out of
          // view. x = 0 is k = 1 and x = 256 is k = 9, both odd, so the line has the same height
          // at the two edges.
          for (int k = 0; k <= 10; ++k) z.lineTo(-32 + k * 32, y + ((k % 2) ? 0 : 16));
          p.drawPath(z);
        }
        break;
      case 3:  // forest green with stars
        tileCanvas(img, T, QColor(0x1E, 0x5A, 0x34), p);
        for (int r = 0; r < 4; ++r)
          for (int q = 0; q < 4; ++q) {
            // The shift in odd rows puts the last star at 192 + 32 + 32 = 256, right on the edge.
            const QPointF c(q * 64 + 32 + (r % 2) * 32, r * 64 + 32);
            wrapped(p, T, [&](QPainter& pp) {
              pp.setPen(Qt::NoPen);
              pp.setBrush(alpha(gold, 0.55));
              pp.drawPath(starPath(c, 13, 5.5, 5));
            });
          }
        p.setPen(QPen(QColor(255, 255, 255, 20), 2));
        for (double x = 0; x < T; x += 32) p.drawLine(QPointF(x, 0), QPointF(x, T));
        break;
      case 4:  // purple scales
        tileCanvas(img, T, QColor(0x4A, 0x24, 0x7A), p);
        for (int r = 0; r < 9; ++r)
          for (int q = 0; q < 8; ++q) {
            const QPointF c(q * 32 + (r % 2) * 16, r * 32);
            wrapped(p, T, [&](QPainter& pp) {
              pp.setPen(QPen(alpha(gold, 0.45), 2));
              pp.setBrush(QColor(255, 255, 255, ((q + r) % 3 == 0) ? 18 : 6));
              // Qt counts these angles in sixteenths of a degree, anticlockwise from three
              // o'clock, so 180 plus 180 gives the lower half of the disc. Its width of 32 equals
              // the column spacing, so neighbours in a row touch.
              pp.drawChord(QRectF(c.x() - 16, c.y() - 16, 32, 32), 180 * 16, 180 * 16);
            });
          }
        break;
    }
    p.end();
    out.save(img, QStringLiteral("gfx/clanFrame-%1.png").arg(n));
  }
}

void playerFrames(Output& out) {
  const double T = 256;
  for (int n = 1; n <= 3; ++n) {
    QPainter p;
    QImage img;
    switch (n) {
      case 1:  // steel blue with rings
        tileCanvas(img, T, QColor(0x2C, 0x4A, 0x6E), p);
        for (int r = 0; r < 4; ++r)
          for (int q = 0; q < 4; ++q) {
            const QPointF c(q * 64 + 32, r * 64 + 32);
            wrapped(p, T, [&](QPainter& pp) {
              pp.setPen(QPen(QColor(0x9A, 0xC8, 0xF0, 90), 3));
              pp.setBrush(Qt::NoBrush);
              pp.drawEllipse(c, 26, 26);
              // The second ring is offset by half a cell both ways. The centres are about 45
              // apart, less than two radii (52), so the rings interlock; the last one is centred
              // on the tile corner.
              pp.drawEllipse(c + QPointF(32, 32), 26, 26);
            });
          }
        break;
      case 2: {  // gold filigree
        tileCanvas(img, T, QColor(0xB0, 0x80, 0x20), p);
        for (int r = 0; r < 4; ++r)
          for (int q = 0; q < 4; ++q) {
            const QPointF c(q * 64 + 32, r * 64 + 32);
            wrapped(p, T, [&](QPainter& pp) {
              pp.setPen(QPen(QColor(0xFF, 0xEC, 0xA0, 150), 2.4));
              pp.setBrush(Qt::NoBrush);
              for (int k = 0; k < 4; ++k) {
                pp.save();
                pp.translate(c);
                pp.rotate(k * 90);
                // This is the left half of a circle centred 16 to the right of c, so it bulges
                // back to touch c itself. Moving to c before turning makes the four arcs meet
                // there like petals.
                pp.drawArc(QRectF(0, -16, 32, 32), 90 * 16, 180 * 16);
                pp.restore();
              }
              pp.setPen(Qt::NoPen);
              pp.setBrush(QColor(0x6A, 0x40, 0x00, 120));
              pp.drawEllipse(c, 5, 5);
            });
          }
        break;
      }
      case 3:  // ruby with stars
        tileCanvas(img, T, QColor(0x8A, 0x14, 0x3A), p);
        for (int r = 0; r < 4; ++r)
          for (int q = 0; q < 4; ++q) {
            const QPointF c(q * 64 + 32 + (r % 2) * 32, r * 64 + 32);
            wrapped(p, T, [&](QPainter& pp) {
              pp.setPen(QPen(QColor(0xFF, 0xD0, 0xE0, 140), 1.6));
              pp.setBrush(QColor(0xFF, 0xB0, 0xC8, 70));
              pp.drawPath(starPath(c, 16, 7, 4, -90));
            });
          }
        p.setPen(QPen(QColor(255, 255, 255, 22), 2));
        for (double t = -T; t <= 2 * T; t += 32) {
          p.drawLine(QPointF(t, 0), QPointF(t + T, T));
          p.drawLine(QPointF(t, 0), QPointF(t - T, T));
        }
        break;
    }
    p.end();
    out.save(img, QStringLiteral("gfx/playerFrame-%1.png").arg(n));
  }
}

}  // namespace

// Writes 17 images: nine wallpapers, one panel fill, four banners and three player frames.
void makeTiles(Output& out) {
  for (int n = 1; n <= 9; ++n) wallpaper(out, n);
  panelFill(out);
  banners(out);
  playerFrames(out);
}

}  // namespace art
