#pragma once
// "Edit Profile": the own avatar, avatar frame, player frame and about-me text. Submit
// stores only what changed through the server function UpdatePlayerProfile; onDone gets
// the stored changes, or nothing when the editor is closed.
#include <QJsonObject>
#include <QQuickItem>
#include <QString>
#include <functional>
#include <optional>

#include "src/popup/kit/fieldPopup.h"

namespace playerEdit {

using OnDone = std::function<void(const std::optional<QJsonObject>& changes)>;
// `playerInfo`: the own PlayerInfo record the profile drew.
void show(QQuickItem* view, const QJsonObject& playerInfo, OnDone onDone);
void remove();
QQuickItem* group();

inline constexpr int kAboutMin = 3;
inline constexpr int kAboutMax = 128;

// The three picked values: the stored ones the editor starts from, or the current ones.
struct Choices {
  std::optional<int> avatar;  // none: the profile has no avatar
  int avatarFrame = 1;
  int playerFrame = 1;
};
Choices storedChoices(const QJsonObject& playerInfo);

// ProfileChanges, all values as text: each picked value that differs from the stored one,
// and the about-me text (exactly as typed) once an edit of it ended with some text.
QJsonObject changes(const Choices& stored, const Choices& now, const std::optional<QString>& about);

// The first check of Submit that refuses the changes, in order; `focusField`: the about
// field takes the keyboard focus when the message closes.
struct Refusal {
  QString text;
  bool focusField = false;
};
std::optional<Refusal> refusal(const QJsonObject& changes);

// What a stored change updates on the device: with an AvatarUrl, "avatar.json" and the
// avatar the next room sees.
void applyOnDevice(const QJsonObject& changes);

class EditController : public popupKit::AccountController {
  Q_OBJECT
  Q_PROPERTY(int avatar READ avatar NOTIFY choicesChanged)
  Q_PROPERTY(int avatarFrame READ avatarFrame NOTIFY choicesChanged)
  Q_PROPERTY(int playerFrame READ playerFrame NOTIFY choicesChanged)
 public:
  EditController(const QJsonObject& playerInfo, OnDone onDone);
  int avatar() const { return now_.avatar.value_or(1); }
  int avatarFrame() const { return now_.avatarFrame; }
  int playerFrame() const { return now_.playerFrame; }
  const Choices& choices() const { return now_; }
  // What Submit would send now.
  QJsonObject pending() const;

  Q_INVOKABLE void playerFrameReleased(qreal sx, qreal sy, qreal ex, qreal ey, bool inside);
  Q_INVOKABLE void avatarReleased(qreal sx, qreal sy, qreal ex, qreal ey, bool inside);
  Q_INVOKABLE void aboutEdited(const QString& text);
  // The keyboard went or "done" was pressed.
  Q_INVOKABLE void aboutEditEnded(const QString& text);
  Q_INVOKABLE void submitPressed(const QString& fieldText);
  // What the pickers hand back.
  void avatarPicked(int avatar, int avatarFrame);
  void playerFramePicked(int playerFrame);

 signals:
  void choicesChanged();
  void focusRequested();

 protected:
  QRectF tapOutsideArea() const override;
  void reportCancel() override;

 private:
  void openPicker();
  void send(const QJsonObject& changes);
  Choices stored_;
  Choices now_;
  bool aboutMarked_ = false;  // an edit of the field ended with some text
  QString typed_;             // what the field holds
  OnDone onDone_;
};

}  // namespace playerEdit
