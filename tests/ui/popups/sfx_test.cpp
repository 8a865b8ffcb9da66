#include <gtest/gtest.h>

#include <QSoundEffect>

#include "popupTestSupport.h"
#include "src/scripts/sfx.h"

using namespace popupTest;

// Runs without an audio device (CI): nothing here may fail for the lack of one.
TEST(SoundEffects, EveryNamedEffectLoadsAndPlaysAtTheAppWideVolume) {
  SoundLog sounds;
  QList<double> volumes;
  sfx::setObserver([&](const QString& name, double v) {
    sounds.names << name;
    volumes << v;
  });
  for (const sfx::Sound& s : sfx::table()) {
    QSoundEffect* effect = sfx::sound(s.name);
    ASSERT_NE(effect, nullptr) << s.name.toStdString();
    EXPECT_EQ(effect->source(), QUrl("qrc:/" + s.file));
  }
  EXPECT_EQ(sfx::sound("nosuch"), nullptr);

  // (Without a device an effect reports volume 1 whatever it was given, so the app-wide
  // value is what the plays are checked against.)
  sfx::setVolume(sfx::volumeFromSetting(QVariant("0")));
  EXPECT_DOUBLE_EQ(sfx::volume(), 0.0);
  sfx::play("shuffle");

  sfx::setVolume(sfx::volumeFromSetting(QVariant()));
  EXPECT_DOUBLE_EQ(sfx::volume(), 0.4);
  sfx::play("shuffle");
  sfx::play("nosuch");  // a console message, nothing else
  EXPECT_EQ(sounds.names, (QStringList{"shuffle", "shuffle", "nosuch"}));
  EXPECT_EQ(volumes, (QList<double>{0.0, 0.4, 0.4}));
  sfx::setObserver({});
}
