#pragma once
// The app's sound effects, loaded once on first use and handed out by name, and the one
// app-wide volume (0.4 on, 0 off) that every effect plays at.
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

class QSoundEffect;

namespace sfx {

inline constexpr double kVolumeOn = 0.4;
inline constexpr double kVolumeOff = 0.0;

struct Sound {
  QString name;  // "button", "error", ...
  QString file;  // resource path, "sfx/plop2.wav"
};

// The table `sounds`: every name with its file, in a fixed order.
const QList<Sound>& table();

// The loaded effect of a name (the whole table loads on the first call), or null for an
// unknown name. The effects live for the run.
QSoundEffect* sound(const QString& name);

// Plays a named effect at the app-wide volume. Silent when the volume is 0 or no audio
// device exists; never fails.
void play(const QString& name);

double volume();
void setVolume(double v);

// The volume a stored "soundOff.json" value stands for: the value read as a number,
// 0.4 when absent or not a number.
double volumeFromSetting(const QVariant& stored);

// The Sound item of the menus: from the stored value, the new volume and the text to store.
struct Toggle {
  double volume;
  QString stored;
};
Toggle toggled(const QVariant& stored);

// Sees every play request (name, volume at that moment), whether or not a device plays it.
using Observer = std::function<void(const QString& name, double volume)>;
void setObserver(Observer observer);

}  // namespace sfx
