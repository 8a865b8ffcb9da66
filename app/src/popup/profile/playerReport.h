#pragma once
// "Report Player": one of six reasons and a written comment about another player, sent to
// the backend's player reports. onDone(true) after the report was taken; nothing when the
// form is closed.
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

#include "src/popup/kit/fieldPopup.h"

namespace playerReport {

using OnDone = std::function<void(std::optional<bool> reported)>;
// `avatarNumber` and `avatarFrame` as the profile read them (1 when absent or not a number).
void show(QQuickItem* view, const QString& playerId, const QString& displayName, const QVariant& avatarNumber,
          const QVariant& avatarFrame, OnDone onDone);
void remove();
QQuickItem* group();

inline constexpr int kCommentMinBytes = 10;
inline constexpr int kCommentMaxBytes = 256;
// The reasons, in the order the list offers them; each is sent as shown.
const QStringList& reasons();
// The first check of Submit that refuses, in order, or nothing.
std::optional<QString> refusal(const std::optional<QString>& reason, const QString& comment);

class ReportController : public popupKit::AccountController {
  Q_OBJECT
  Q_PROPERTY(QString displayName READ displayName CONSTANT)
  Q_PROPERTY(int avatar READ avatar CONSTANT)
  Q_PROPERTY(int avatarFrame READ avatarFrame CONSTANT)
  Q_PROPERTY(QString reasonLabel READ reasonLabel NOTIFY reasonChanged)
 public:
  ReportController(QString playerId, QString displayName, const QVariant& avatarNumber, const QVariant& avatarFrame,
                   OnDone onDone);
  QString displayName() const { return displayName_; }
  int avatar() const { return avatar_; }
  int avatarFrame() const { return avatarFrame_; }
  std::optional<QString> reason() const { return reason_; }
  QString reasonLabel() const;
  QString comment() const { return comment_; }

  Q_INVOKABLE void commentEdited(const QString& text);
  Q_INVOKABLE void reasonPressed();
  Q_INVOKABLE void submitPressed();
  void reasonPicked(std::optional<QString> reason);

 signals:
  void reasonChanged();
  void focusRequested();

 protected:
  QRectF tapOutsideArea() const override;
  void reportCancel() override;

 private:
  void send();
  QString playerId_;
  QString displayName_;
  int avatar_;
  int avatarFrame_;
  std::optional<QString> reason_;
  QString comment_;
  OnDone onDone_;
};

}  // namespace playerReport
