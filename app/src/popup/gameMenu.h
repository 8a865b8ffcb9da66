#pragma once
// The game menu: what kind of game runs, the sound and partner-sign switches (stored at
// once), the rule pages, the support mail, and Resign (online) or Leave (solo).
#include <QQuickItem>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "src/popup/kit/popupKit.h"

namespace gameMenu {

struct MatchInfo {
  bool offline = true;
  std::vector<std::pair<int, QString>> seats;  // actor number, name
  int hostNr = 0;
  std::function<void(bool)> partnerSigns;      // the running match follows the switch
};

// confirmed: none for a tap outside, false for the close button, true for a confirmed
// Resign or Leave; leave is true for Leave.
using OnClose = std::function<void(std::optional<bool> confirmed, bool leave)>;

void show(QQuickItem* view, OnClose onClose, MatchInfo match);
void remove();
QQuickItem* group();

QString soundLabel(const QVariant& soundOff);
QString partnerSignsLabel(const QVariant& partnerSign);
QString hostLine(const MatchInfo& match);
// The support mail: address, subject and body.
QUrl supportMail(const QVariant& backendId);

using MailOpener = popupKit::UrlOpener;
void setMailOpener(MailOpener opener);  // default: the system's mail composer

class GameMenuController : public popupKit::PopupController {
  Q_OBJECT
  Q_PROPERTY(bool offline READ offline CONSTANT)
  Q_PROPERTY(QString hostLine READ hostText CONSTANT)
  Q_PROPERTY(QString soundLabel READ sound NOTIFY labelsChanged)
  Q_PROPERTY(QString partnerLabel READ partner NOTIFY labelsChanged)
  Q_PROPERTY(QString lastLabel READ lastLabel CONSTANT)
 public:
  GameMenuController(OnClose onClose, MatchInfo match);
  bool offline() const { return match_.offline; }
  QString hostText() const { return hostLine(match_); }
  QString sound() const;
  QString partner() const;
  QString lastLabel() const { return match_.offline ? QStringLiteral("Leave") : QStringLiteral("Resign"); }
  // "sound", "partnerSigns", "signsInfo", "rules", "conduct", "support", "last".
  Q_INVOKABLE void press(const QString& button);
  Q_INVOKABLE void closePressed();
  void finish(std::optional<bool> confirmed, bool leave);

 signals:
  void labelsChanged();

 protected:
  QRectF tapOutsideArea() const override;
  void tappedOutside() override;

 private:
  OnClose onClose_;
  MatchInfo match_;
};

}  // namespace gameMenu
