/*
 * Checks the sound table, the volume read from the stored setting, the on/off toggle, and that the
 * generator program still produces the committed files. readWav is the shared tool: it takes a WAV
 * file's bytes apart, so that the tests can look at the format and compare the samples one by one.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include "src/scripts/sfx.h"

namespace {
// ok turns true only after the whole file is read; the numbers may be filled in while ok is still
// false.
struct Wav {
  bool ok = false;
  int channels = 0, rate = 0, bits = 0;
  QList<qint16> samples;
};

// Takes just the plain layout, with the "fmt " chunk at byte 12 and "data" at byte 36. A file with
// another chunk between them comes back with ok false.
Wav readWav(const QByteArray& b) {
  Wav w;
  if (b.size() < 44 || b.left(4) != "RIFF" || b.mid(8, 4) != "WAVE" || b.mid(12, 4) != "fmt ") return w;
  auto u16 = [&](int at) { return qFromLittleEndian<quint16>(b.constData() + at); };
  auto u32 = [&](int at) { return qFromLittleEndian<quint32>(b.constData() + at); };
  w.channels = u16(22);
  w.rate = int(u32(24));
  w.bits = u16(34);
  // The length at byte 40 must match what follows the 44-byte header, so a file cut short is
  // refused.
  if (b.mid(36, 4) != "data" || int(u32(40)) != b.size() - 44) return w;
  for (int at = 44; at + 1 < b.size(); at += 2) w.samples << qint16(u16(at));
  w.ok = true;
  return w;
}
}  // namespace

TEST(Sfx, TheTableNamesOurSevenSounds) {
  QStringList names;
  for (const sfx::Sound& s : sfx::table()) {
    names << s.name;
    QFile f(":/" + s.file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << s.file.toStdString();
    const Wav w = readWav(f.readAll());
    ASSERT_TRUE(w.ok) << s.file.toStdString();
    EXPECT_EQ(w.channels, 1);
    EXPECT_EQ(w.bits, 16);
    // Short effects, and not silent.
    EXPECT_LT(w.samples.size(), w.rate * 1);
    const qint16 peak = *std::max_element(w.samples.begin(), w.samples.end());
    // Full scale is 32767, so the loudest sample must reach about a quarter of it.
    EXPECT_GT(peak, 8000) << s.file.toStdString();
  }
  EXPECT_EQ(names, (QStringList{"button", "error", "cuckoo", "award", "shuffle", "passturn", "draw"}));
  EXPECT_EQ(sfx::table()[0].file, "sfx/plop2.wav");
  EXPECT_EQ(sfx::table()[4].file, "sfx/cardFan1.wav");
}

TEST(Sfx, StoredSettingGivesTheVolume) {
  struct Case { QVariant stored; double volume; };
  // An unset or unreadable setting gives 0.4, and a number above the range is held to 1.0.
  const Case cases[] = {
      {QVariant(), 0.4}, {QVariant(".4"), 0.4}, {QVariant("0"), 0.0}, {QVariant(0), 0.0},
      {QVariant(0.4), 0.4}, {QVariant("garbage"), 0.4}, {QVariant(""), 0.4}, {QVariant("7"), 1.0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(sfx::volumeFromSetting(c.stored), c.volume) << c.stored.toString().toStdString();
}

TEST(Sfx, TheSoundItemTogglesBetweenOnAndOff) {
  const sfx::Toggle fromOff = sfx::toggled(QVariant("0"));
  EXPECT_DOUBLE_EQ(fromOff.volume, 0.4);
  EXPECT_EQ(fromOff.stored, ".4");
  // An unset or unreadable setting counts as on, so the first toggle turns the sound off.
  for (const QVariant& on : {QVariant(".4"), QVariant(), QVariant("x")}) {
    const sfx::Toggle t = sfx::toggled(on);
    EXPECT_DOUBLE_EQ(t.volume, 0.0);
    EXPECT_EQ(t.stored, "0");
  }
  // Two toggles come back to where they started.
  EXPECT_EQ(sfx::toggled(QVariant(sfx::toggled(QVariant("0")).stored)).stored, "0");
}

TEST(Sfx, TheGeneratorWritesTheCommittedSounds) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // execute waits for the program and gives its exit code, or a negative number if it cannot
  // start.
  ASSERT_EQ(QProcess::execute(SFXGEN_PATH, {dir.path()}), 0);
  for (const sfx::Sound& s : sfx::table()) {
    const QString name = QFileInfo(s.file).fileName();
    QFile made(QDir(dir.path()).filePath(name)), committed(QDir(SFX_DIR).filePath(name));
    ASSERT_TRUE(made.open(QIODevice::ReadOnly) && committed.open(QIODevice::ReadOnly)) << name.toStdString();
    const Wav a = readWav(made.readAll()), b = readWav(committed.readAll());
    ASSERT_TRUE(a.ok && b.ok);
    ASSERT_EQ(a.samples.size(), b.samples.size()) << name.toStdString();
    // A maths library may round a sample differently in its last bit; nothing more.
    for (int i = 0; i < a.samples.size(); ++i) ASSERT_LE(std::abs(a.samples[i] - b.samples[i]), 1) << name.toStdString() << " @" << i;
  }
}
