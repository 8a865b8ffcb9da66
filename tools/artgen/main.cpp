// corvane-artgen: draws every image of the app into a folder, the same pixels on every run.
//   corvane-artgen --out <folder> [--only cards|avatars|emotes|sheets|gfx|icons|tiles]
#include "art.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>

namespace {

// The art uses the DejaVu faces only, loaded from their files so that no other
// installed font can change a glyph.
bool loadFonts() {
  const char* dir = "/usr/share/fonts/truetype/dejavu/";
  const char* files[] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansCondensed-Bold.ttf",
                         "DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf"};
  // A missing face doesn't end the loop, so one run names every absent file before the false
  // result makes main stop.
  bool ok = true;
  for (const char* f : files) {
    if (QFontDatabase::addApplicationFont(QString::fromLatin1(dir) + QLatin1String(f)) < 0) {
      std::fprintf(stderr, "corvane-artgen: font %s%s not found (package fonts-dejavu-core)\n", dir, f);
      ok = false;
    }
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  // This must come before the QGuiApplication below, which picks its platform plugin while being
  // built. Offscreen needs no display; a value already in the environment wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QString outDir, only;
  const QStringList args = app.arguments();
  for (int i = 1; i < args.size(); ++i) {
    // The bound check sends a trailing --out with no value to the usage branch. A repeated option
    // keeps its last value.
    if (args[i] == QLatin1String("--out") && i + 1 < args.size()) outDir = args[++i];
    else if (args[i] == QLatin1String("--only") && i + 1 < args.size()) only = args[++i];
    else {
      std::fprintf(stderr, "usage: corvane-artgen --out <folder> [--only <group>]\n");
      return 2;
    }
  }
  if (outDir.isEmpty()) {
    std::fprintf(stderr, "usage: corvane-artgen --out <folder> [--only <group>]\n");
    return 2;
  }
  // Fonts can be registered only once the application object exists, and must be there before a
  // group draws text.
  if (!loadFonts()) return 1;
  if (!QDir().mkpath(outDir)) {
    std::fprintf(stderr, "corvane-artgen: cannot create %s\n", qPrintable(outDir));
    return 1;
  }
  art::Output out;
  out.root = QDir(outDir).absolutePath();
  const std::pair<const char*, void (*)(art::Output&)> groups[] = {
      {"cards", art::makeCards},   {"avatars", art::makeAvatars}, {"emotes", art::makeEmotes},
      {"sheets", art::makeSheetsSmall}, {"gfx", art::makeGfx},    {"icons", art::makeIcons},
      {"tiles", art::makeTiles},
  };
  // Without --only nothing can be unknown; otherwise a matching group sets this.
  bool known = only.isEmpty();
  for (const auto& [name, make] : groups) {
    if (!only.isEmpty() && only != QLatin1String(name)) continue;
    known = true;
    make(out);
  }
  // A run limited to one group skips this step.
  if (only.isEmpty()) art::writeSheetReadme(out);
  if (!known) {
    std::fprintf(stderr, "corvane-artgen: unknown group %s\n", qPrintable(only));
    return 2;
  }
  std::printf("corvane-artgen: %lld files in %s\n", (long long)out.written.size(), qPrintable(out.root));
  // Exit codes: 2 for bad arguments or an unknown group, 1 for missing fonts, an uncreatable
  // folder or a cleared ok flag.
  return out.ok ? 0 : 1;
}
