// Checks the committed art under app/: every image the app names is there and
// decodes at the size its screens expect, the sprite sheets agree with their
// frame tables, frames that stand for different things look different, the
// textures repeat without seams, and the generator redraws the same pixels.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// CORVANE_APP_DIR has to be defined by the build as a string literal, because QStringLiteral
// accepts nothing else. Committed art is looked up below this directory.
const QString kApp = QStringLiteral(CORVANE_APP_DIR);
constexpr int kScale = 2;  // pixels per content unit in every file

// Both sizes are in content units and are multiplied by kScale before they are compared with
// pixels. The test looks only at wUnits to decide whether a size is fixed, so a row gives either
// both numbers or two zeros.
struct Expected {
  QString path;         // relative to app/
  int wUnits, hUnits;   // 0 where no screen fixes the size
};

// Builds the list by hand rather than by scanning the directory, so a deleted image still has a
// row that fails. Numbered families and the button looks are expanded by loops; an image added to
// a family needs its loop bound raised here.
std::vector<Expected> expectedImages() {
  std::vector<Expected> e = {
      {"gfx/quillmereLogo.png", 384, 306}, {"gfx/homeLogo.png", 262, 55},
      {"gfx/cardStack.png", 0, 0},         {"gfx/panelFill.png", 256, 256},
      {"gfx/emote.png", 75, 107},          {"gfx/pickSign.png", 200, 92},
      {"gfx/starBurst.png", 1200, 1200},   {"gfx/trophy.png", 70, 71},
      {"gfx/moreIcon.png", 0, 0},          {"gfx/lock.png", 0, 0},
      {"icons/iconEdit.png", 36, 36},      {"icons/iconTrophy.png", 0, 0},
  };
  for (int n = 1; n <= 9; ++n) e.push_back({QStringLiteral("gfx/bgTile-%1.png").arg(n), 512, 512});
  for (int n = 1; n <= 4; ++n) e.push_back({QStringLiteral("gfx/clanFrame-%1.png").arg(n), 256, 256});
  for (int n = 1; n <= 3; ++n) e.push_back({QStringLiteral("gfx/playerFrame-%1.png").arg(n), 256, 256});
  for (int n = 1; n <= 3; ++n) e.push_back({QStringLiteral("gfx/icon_rank_%1.png").arg(n), 0, 0});
  for (int n = 1; n <= 6; ++n) e.push_back({QStringLiteral("icons/noteIcon%1.png").arg(n), 64, 64});
  // Buttons: the default (D) and pressed (O) looks, at the largest size a screen draws them.
  const struct { const char* name; int w, h; } buttons[] = {
      {"acceptBtn", 60, 60}, {"cancelBtn", 63, 64}, {"chatBtn", 63, 64},   {"chatOptionsBtn", 50, 52},
      {"listButton", 50, 52}, {"menuBtn", 63, 64}, {"moveUpBtn", 52, 54}, {"signBtn", 63, 64},
      {"trashBtn", 50, 53}};
  // Each button gives two rows of the same size, for example gfx/acceptBtnD.png and
  // gfx/acceptBtnO.png, both 60 by 60 units and so 120 by 120 pixels.
  for (const auto& b : buttons)
    for (const char* look : {"D", "O"})
      e.push_back({QStringLiteral("gfx/%1%2.png").arg(QLatin1String(b.name), QLatin1String(look)), b.w, b.h});
  for (const char* tag : {"Casual", "Social", "Active", "Friendly", "Serious", "Chill", "AllAges", "Mature",
                          "Competitive", "Tournament", "Beginner", "Hardcore"})
    e.push_back({QStringLiteral("icons/icon%1.png").arg(QLatin1String(tag)), 0, 0});
  return e;
}

// Frame size and sheet size are checked independently, and in each pair a zero width switches off
// the check of the height too.
struct SheetExpect {
  QString name;
  int frames;
  double frameW, frameH;  // content units; 0 where the art decides
  int sheetW, sheetH;     // content units of the whole sheet; 0 where the art decides
};

// The cardSheet numbers fit together: 1300 / 100 gives 13 columns, 725 / 145 gives 5 rows, and 13
// * 5 is the 65 frames. Change one of them and the others have to follow.
const SheetExpect kSheets[] = {
    {"cardSheet", 65, 100, 145, 1300, 725}, {"avatars", 180, 0, 0, 0, 0}, {"shield", 10, 0, 0, 0, 0},
    {"sign", 24, 0, 0, 0, 0},               {"emote", 48, 0, 0, 0, 0},  {"likeHearts", 5, 0, 0, 0, 0},
};

// Yields a null image when the file is missing or can't be decoded, so callers test isNull()
// first. The conversion to 32-bit ARGB is what lets scan lines be read as QRgb arrays and pixels
// of differently stored files be compared directly.
QImage load(const QString& rel) {
  QImage img(kApp + QLatin1Char('/') + rel);
  return img.isNull() ? img : img.convertToFormat(QImage::Format_ARGB32);
}

// A file that can't be opened and one that isn't valid JSON both come back as an empty object.
// Lookups in it then give 0, empty strings or empty arrays instead of failing here.
QJsonObject table(const QString& sheet) {
  QFile f(kApp + QStringLiteral("/sprites/") + sheet + QStringLiteral(".json"));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(f.readAll()).object();
}

// Cuts the sheet along the rectangles in its own table, so a wrong rectangle shows up as wrong
// picture content. The result is 0-based: frame n of the table is element n - 1. Without a usable
// table the vector is empty, and callers must check its size before indexing.
std::vector<QImage> frames(const QString& sheet) {
  const QImage img = load(QStringLiteral("sprites/") + sheet + QStringLiteral(".png"));
  std::vector<QImage> out;
  for (const QJsonValue v : table(sheet).value(QStringLiteral("frames")).toArray()) {
    const QJsonObject f = v.toObject();
    out.push_back(img.copy(f.value("x").toInt(), f.value("y").toInt(), f.value("width").toInt(),
                           f.value("height").toInt()));
  }
  return out;
}

// Share of pixels that are not (nearly) transparent, and how many colours they use.
void coverage(const QImage& img, double* opaqueShare, int* colours) {
  // Growth stops at 1000 entries to keep large images cheap, so the reported colour count is
  // capped; callers only ask whether it reaches 3.
  QSet<QRgb> seen;
  qint64 opaque = 0;
  for (int y = 0; y < img.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      if (qAlpha(row[x]) > 32) {
        ++opaque;
        // The mask keeps the top five bits of each channel, alpha included. Channel values 0x80 to
        // 0x87 therefore count as one colour, while 0x88 starts another.
        if (seen.size() < 1000) seen.insert(row[x] & 0xF8F8F8F8u);  // ignore antialiasing noise
      }
    }
  }
  *opaqueShare = double(opaque) / (img.width() * img.height());
  *colours = seen.size();
}

// A small composite on grey, so near-duplicates show up as they would on a phone.
std::vector<int> thumb(const QImage& f) {
  QImage bg(f.size(), QImage::Format_ARGB32);
  // An opaque ground makes transparent areas compare as plain grey, whatever colour values are
  // stored beneath zero alpha.
  bg.fill(QColor(128, 128, 128));
  {
    // The inner block destroys the painter, which ends painting on bg before it is scaled.
    QPainter p(&bg);
    p.drawImage(0, 0, f);
  }
  // Ignoring the aspect ratio gives every frame the same 24 x 24 size, hence 24 * 24 * 3 = 1728
  // numbers, which meanDiff needs to compare two thumbs index by index.
  const QImage t = bg.scaled(24, 24, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  std::vector<int> v;
  for (int y = 0; y < t.height(); ++y)
    for (int x = 0; x < t.width(); ++x) {
      const QRgb c = t.pixel(x, y);
      v.push_back(qRed(c));
      v.push_back(qGreen(c));
      v.push_back(qBlue(c));
    }
  return v;
}

// Mean absolute difference per channel, from 0 to 255. Both vectors must have the same, nonzero
// length. One thumb pixel going from black to white adds 765 / 1728, about 0.44, so a lone changed
// pixel stays under the 0.5 the frame test asks for.
double meanDiff(const std::vector<int>& a, const std::vector<int>& b) {
  double s = 0;
  for (size_t i = 0; i < a.size(); ++i) s += std::abs(a[i] - b[i]);
  return s / a.size();
}

}  // namespace

TEST(Art, EveryNamedImageExistsAndDecodesAtTwiceItsContentSize) {
  for (const Expected& e : expectedImages()) {
    SCOPED_TRACE(e.path.toStdString());
    const QImage img = load(e.path);
    // An assertion here ends the whole test, so images later in the list go unchecked until this
    // one loads. The size and content checks below only record a failure and carry on.
    ASSERT_FALSE(img.isNull()) << "missing or undecodable";
    // For gfx/emote.png, 75 by 107 units must come out as 150 by 214 pixels.
    if (e.wUnits) {
      EXPECT_EQ(img.width(), e.wUnits * kScale);
      EXPECT_EQ(img.height(), e.hUnits * kScale);
    }
    double share = 0;
    int colours = 0;
    coverage(img, &share, &colours);
    EXPECT_GT(share, 0.05) << "nearly empty";
    EXPECT_GE(colours, 3) << "a flat box, not a picture";
  }
}

TEST(Art, SheetsAgreeWithTheirFrameTables) {
  for (const SheetExpect& s : kSheets) {
    SCOPED_TRACE(s.name.toStdString());
    const QImage img = load(QStringLiteral("sprites/") + s.name + QStringLiteral(".png"));
    ASSERT_FALSE(img.isNull());
    const QJsonObject t = table(s.name);
    ASSERT_FALSE(t.isEmpty()) << "frame table missing or not JSON";
    EXPECT_EQ(t.value("image").toString(), s.name + QStringLiteral(".png"));
    EXPECT_EQ(t.value("scale").toInt(), kScale);
    EXPECT_EQ(t.value("width").toInt(), img.width());
    EXPECT_EQ(t.value("height").toInt(), img.height());
    EXPECT_EQ(t.value("frameCount").toInt(), s.frames);
    const int fw = t.value("frameWidth").toInt(), fh = t.value("frameHeight").toInt();
    // Content sizes are read as doubles because an odd pixel size gives half a unit: 75 pixels is
    // 37.5 units.
    EXPECT_DOUBLE_EQ(t.value("contentFrameWidth").toDouble() * kScale, fw);
    EXPECT_DOUBLE_EQ(t.value("contentFrameHeight").toDouble() * kScale, fh);
    if (s.frameW) {
      EXPECT_EQ(fw, s.frameW * kScale);
      EXPECT_EQ(fh, s.frameH * kScale);
    }
    if (s.sheetW) {
      EXPECT_EQ(img.width(), s.sheetW * kScale);
      EXPECT_EQ(img.height(), s.sheetH * kScale);
    }
    const int cols = t.value("columns").toInt();
    // toInt() gives 0 for a missing entry, and cols is a divisor in the loop below.
    ASSERT_GT(cols, 0);
    const QJsonArray fr = t.value("frames").toArray();
    ASSERT_EQ(fr.size(), s.frames);
    for (int i = 0; i < fr.size(); ++i) {
      const QJsonObject f = fr[i].toObject();
      SCOPED_TRACE(i + 1);
      // Frames in order, 1-based, row by row from the top left, inside the image.
      EXPECT_EQ(f.value("frame").toInt(), i + 1);
      // With 13 columns and frames of 200 by 290 pixels, frame 15 has i = 14, so it must start at
      // x = 200, y = 290.
      EXPECT_EQ(f.value("x").toInt(), (i % cols) * fw);
      EXPECT_EQ(f.value("y").toInt(), (i / cols) * fh);
      EXPECT_EQ(f.value("width").toInt(), fw);
      EXPECT_EQ(f.value("height").toInt(), fh);
      EXPECT_LE(f.value("x").toInt() + fw, img.width());
      EXPECT_LE(f.value("y").toInt() + fh, img.height());
    }
  }
}

TEST(Art, CardSheetFramesFollowTheCardIds) {
  // Card id 14 (ace of hearts) is frame 14; deck 9's back is frame 61.
  const QJsonArray fr = table(QStringLiteral("cardSheet")).value("frames").toArray();
  // The fixed indices below rely on this size, so a short table stops the test here.
  ASSERT_EQ(fr.size(), 65);
  // Array indices are one less than frame numbers. The sampled faces fit blocks of 13 in the order
  // diamonds, hearts, clubs, spades, with the ace first: the jack of spades is 3 * 13 + 10 = 49.
  EXPECT_EQ(fr[0].toObject().value("name").toString(), QStringLiteral("ace of diamonds"));
  EXPECT_EQ(fr[13].toObject().value("name").toString(), QStringLiteral("ace of hearts"));
  EXPECT_EQ(fr[22].toObject().value("name").toString(), QStringLiteral("10 of hearts"));
  EXPECT_EQ(fr[27].toObject().value("name").toString(), QStringLiteral("2 of clubs"));
  EXPECT_EQ(fr[49].toObject().value("name").toString(), QStringLiteral("jack of spades"));
  EXPECT_EQ(fr[51].toObject().value("name").toString(), QStringLiteral("king of spades"));
  EXPECT_EQ(fr[52].toObject().value("name").toString(), QStringLiteral("card back, deck 1"));
  EXPECT_EQ(fr[60].toObject().value("name").toString(), QStringLiteral("card back, deck 9"));
  // The partner-sign dots use frames 5, 7, 6, 8 as hearts, clubs, diamonds, spades.
  const QJsonArray sign = table(QStringLiteral("sign")).value("frames").toArray();
  ASSERT_EQ(sign.size(), 24);
  EXPECT_EQ(sign[4].toObject().value("name").toString(), QStringLiteral("hearts"));
  EXPECT_EQ(sign[5].toObject().value("name").toString(), QStringLiteral("diamonds"));
  EXPECT_EQ(sign[6].toObject().value("name").toString(), QStringLiteral("clubs"));
  EXPECT_EQ(sign[7].toObject().value("name").toString(), QStringLiteral("spades"));
}

TEST(Art, FramesAreNotBlankAndDistinctPicturesLookDistinct) {
  // first and last are 1-based and inclusive. Frames are compared only within their own row, which
  // is why card faces and backs are listed apart. Frames 62 to 65 of cardSheet belong to no row.
  const struct { const char* sheet; int first, last; double minShare; } groups[] = {
      {"cardSheet", 1, 52, 0.9},  // card faces fill their frame
      {"cardSheet", 53, 61, 0.9}, // the nine selectable backs
      {"avatars", 1, 180, 0.2},   {"shield", 1, 10, 0.2}, {"sign", 1, 24, 0.2},
      {"emote", 1, 48, 0.15},     {"likeHearts", 1, 5, 0.2},
  };
  for (const auto& g : groups) {
    SCOPED_TRACE(g.sheet);
    const std::vector<QImage> fr = frames(QLatin1String(g.sheet));
    // Guards the fr[i - 1] accesses below, also when the sheet or its table yields no frames.
    ASSERT_GE(int(fr.size()), g.last);
    std::vector<std::vector<int>> thumbs;
    for (int i = g.first; i <= g.last; ++i) {
      double share = 0;
      int colours = 0;
      coverage(fr[i - 1], &share, &colours);
      EXPECT_GT(share, g.minShare) << "frame " << i << " is nearly empty";
      EXPECT_GE(colours, 3) << "frame " << i << " is a flat box";
      // Thumbs are made once per frame because the pair loop is quadratic: the 180 avatars alone
      // make 16110 pairs. Element a belongs to frame first + a, which the failure message relies
      // on.
      thumbs.push_back(thumb(fr[i - 1]));
    }
    // Pairwise: a visible difference even when shrunk to 24 x 24 pixels.
    for (size_t a = 0; a < thumbs.size(); ++a)
      for (size_t b = a + 1; b < thumbs.size(); ++b)
        EXPECT_GT(meanDiff(thumbs[a], thumbs[b]), 0.5)
            << "frames " << g.first + a << " and " << g.first + b << " look the same";
  }
}

TEST(Art, RepeatingTexturesHaveNoSeams) {
  // Across the wrap edge the picture changes no more than between neighbouring
  // rows or columns inside it.
  std::vector<QString> tiles = {QStringLiteral("gfx/panelFill.png")};
  for (int n = 1; n <= 9; ++n) tiles.push_back(QStringLiteral("gfx/bgTile-%1.png").arg(n));
  for (int n = 1; n <= 4; ++n) tiles.push_back(QStringLiteral("gfx/clanFrame-%1.png").arg(n));
  for (int n = 1; n <= 3; ++n) tiles.push_back(QStringLiteral("gfx/playerFrame-%1.png").arg(n));
  for (const QString& t : tiles) {
    SCOPED_TRACE(t.toStdString());
    const QImage img = load(t);
    ASSERT_FALSE(img.isNull());
    const int w = img.width(), h = img.height();
    // Sums the red, green and blue differences of two columns and averages over the height, giving
    // 0 to 765. Alpha is left out, as it is checked separately at the end of the loop.
    auto colDiff = [&](int x0, int x1) {
      double s = 0;
      for (int y = 0; y < h; ++y) {
        const QRgb a = img.pixel(x0, y), b = img.pixel(x1, y);
        s += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
      }
      return s / h;
    };
    auto rowDiff = [&](int y0, int y1) {
      double s = 0;
      for (int x = 0; x < w; ++x) {
        const QRgb a = img.pixel(x, y0), b = img.pixel(x, y1);
        s += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
      }
      return s / w;
    };
    // The strongest step between neighbours inside the picture sets the limit, so a texture with
    // hard edges of its own may have an equally hard one at the wrap.
    double inCols = 0, inRows = 0;
    for (int x = 0; x + 1 < w; ++x) inCols = std::max(inCols, colDiff(x, x + 1));
    for (int y = 0; y + 1 < h; ++y) inRows = std::max(inRows, rowDiff(y, y + 1));
    // The extra 1 leaves room for rounding in nearly flat textures. If the largest inner step is
    // 6, a wrap step of 7 still passes.
    EXPECT_LE(colDiff(w - 1, 0), inCols + 1) << "seam between the right and left edge";
    EXPECT_LE(rowDiff(h - 1, 0), inRows + 1) << "seam between the bottom and top edge";
    // Opaque everywhere: a wallpaper with holes would show the window behind it.
    for (int y = 0; y < h; y += 7)
      for (int x = 0; x < w; x += 7) ASSERT_EQ(qAlpha(img.pixel(x, y)), 255);
  }
}

TEST(Art, RegeneratingGivesTheCommittedPixels) {
  // The generator draws into a temporary directory that is removed when the test ends, so the
  // committed art is only read.
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  QProcess gen;
  gen.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  gen.start(QStringLiteral(CORVANE_ARTGEN), {QStringLiteral("--out"), tmp.path()});
  // Waits up to five minutes. The result is also false when the program could not be started.
  ASSERT_TRUE(gen.waitForFinished(300000));
  // Checked before the exit code, which has no meaning after a crash.
  ASSERT_EQ(gen.exitStatus(), QProcess::NormalExit);
  ASSERT_EQ(gen.exitCode(), 0);

  // The same set of files: nothing committed that the generator no longer draws.
  auto list = [](const QString& root) {
    QStringList out;
    for (const char* sub : {"sprites", "gfx", "icons"}) {
      // Without the Subdirectories flag the iterator stays at the top level of each directory. Its
      // order is unspecified, hence the sort before the lists are compared.
      QDirIterator it(root + QLatin1Char('/') + QLatin1String(sub), QDir::Files);
      while (it.hasNext()) out << QDir(root).relativeFilePath(it.next());
    }
    out.sort();
    return out;
  };
  const QStringList fresh = list(tmp.path());
  // Must stop the test on a mismatch, since the loop below opens each name under both roots.
  ASSERT_EQ(fresh, list(kApp));

  for (const QString& rel : fresh) {
    SCOPED_TRACE(rel.toStdString());
    // Files other than PNGs, such as the frame tables, must match byte for byte. PNGs are compared
    // as decoded pixels, so a different compression of the same picture passes.
    if (!rel.endsWith(QLatin1String(".png"))) {
      QFile a(tmp.path() + QLatin1Char('/') + rel), b(kApp + QLatin1Char('/') + rel);
      ASSERT_TRUE(a.open(QIODevice::ReadOnly));
      ASSERT_TRUE(b.open(QIODevice::ReadOnly));
      EXPECT_EQ(a.readAll(), b.readAll());
      continue;
    }
    const QImage a = QImage(tmp.path() + QLatin1Char('/') + rel).convertToFormat(QImage::Format_ARGB32);
    const QImage b = load(rel);
    // The pixel loop uses the bounds of a for both images, so equal sizes are required before rb
    // is read.
    ASSERT_EQ(a.size(), b.size());
    // Same pixels; a raster engine on another processor may round an edge
    // pixel differently, so a channel may be off by 2 on a handful of pixels.
    qint64 off = 0;
    for (int y = 0; y < a.height(); ++y) {
      const QRgb* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
      const QRgb* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
      for (int x = 0; x < a.width(); ++x) {
        if (ra[x] == rb[x]) continue;
        // The channel that differs most decides: (10, 20, 30, 255) against (11, 18, 30, 255) gives
        // 2, which is still accepted but counted in off.
        const int d = std::max({std::abs(qRed(ra[x]) - qRed(rb[x])), std::abs(qGreen(ra[x]) - qGreen(rb[x])),
                                std::abs(qBlue(ra[x]) - qBlue(rb[x])), std::abs(qAlpha(ra[x]) - qAlpha(rb[x]))});
        ASSERT_LE(d, 2) << "pixel " << x << "," << y << " differs";
        ++off;
      }
    }
    // At most one pixel in a thousand may be off, rounded down: 150 by 214 pixels allows 32, and
    // an image of fewer than 1000 pixels allows none.
    EXPECT_LE(off, qint64(a.width()) * a.height() / 1000) << off << " pixels differ";
  }
}
