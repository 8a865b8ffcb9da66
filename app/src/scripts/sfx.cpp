/*
 * Plays short sounds by name, with one QSoundEffect for each table entry and one volume shared by
 * all. The effects are created on the first lookup made while an application object exists, and
 * later lookups reuse them. volumeFromSetting and toggled only convert a saved setting and change
 * no state, so their result takes effect once it is passed to setVolume.
 */
#include "src/scripts/sfx.h"

#include <QCoreApplication>
#include <cmath>
#include <QHash>
#include <QSoundEffect>
#include <QUrl>

namespace sfx {
namespace {

struct State {
  double volume = kVolumeOn;
  QHash<QString, QSoundEffect*> effects;
  bool loaded = false;
  Observer observer;
};

State& state() {
  static State s;
  return s;
}

void loadAll() {
  State& s = state();
  if (s.loaded) return;
  s.loaded = true;
  for (const Sound& entry : table()) {
    // Parented to the application so that the effects go before the audio backend does.
    auto* effect = new QSoundEffect(QCoreApplication::instance());
    effect->setSource(QUrl(QStringLiteral("qrc:/") + entry.file));
    effect->setVolume(s.volume);
    // A load can fail after setSource has returned, so the error is picked up from the signal.
    QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect, file = entry.file] {
      if (effect->status() == QSoundEffect::Error)
        qWarning("sfx: cannot load sound file %s", qPrintable(file));
    });
    s.effects.insert(entry.name, effect);
  }
}

}  // namespace

const QList<Sound>& table() {
  static const QList<Sound> sounds = {
      {QStringLiteral("button"), QStringLiteral("sfx/plop2.wav")},
      {QStringLiteral("error"), QStringLiteral("sfx/error.wav")},
      {QStringLiteral("cuckoo"), QStringLiteral("sfx/cuckoo.wav")},
      {QStringLiteral("award"), QStringLiteral("sfx/award.wav")},
      {QStringLiteral("shuffle"), QStringLiteral("sfx/cardFan1.wav")},
      {QStringLiteral("passturn"), QStringLiteral("sfx/passturn.wav")},
      {QStringLiteral("draw"), QStringLiteral("sfx/draw.wav")},
  };
  return sounds;
}

QSoundEffect* sound(const QString& name) {
  // Returning before loadAll leaves `loaded` false, so a later call can still create the effects.
  if (!QCoreApplication::instance()) return nullptr;
  loadAll();
  return state().effects.value(name, nullptr);
}

void play(const QString& name) {
  State& s = state();
  // Told before the lookup, so the observer also hears of unknown names and of plays at volume 0.
  if (s.observer) s.observer(name, s.volume);
  QSoundEffect* effect = sound(name);
  if (!effect) {
    qWarning("sfx: no sound named %s", qPrintable(name));
    return;
  }
  if (s.volume <= 0.0) return;
  effect->play();
}

double volume() { return state().volume; }

void setVolume(double v) {
  State& s = state();
  // Kept in the state as well, so effects created later start at this volume.
  s.volume = qBound(0.0, v, 1.0);
  for (QSoundEffect* effect : std::as_const(s.effects)) effect->setVolume(s.volume);
}

double volumeFromSetting(const QVariant& stored) {
  if (!stored.isValid() || stored.isNull()) return kVolumeOn;
  bool ok = false;
  const double v = stored.toString().trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(v)) return kVolumeOn;
  return qBound(0.0, v, 1.0);
}

Toggle toggled(const QVariant& stored) {
  // An absent or unreadable value counts as sound on, as it does for the volume.
  if (volumeFromSetting(stored) == 0.0) return {kVolumeOn, QStringLiteral(".4")};
  return {kVolumeOff, QStringLiteral("0")};
}

void setObserver(Observer observer) { state().observer = std::move(observer); }

}  // namespace sfx
