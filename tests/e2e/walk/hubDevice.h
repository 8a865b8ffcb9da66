#pragma once
// Signed-in devices on a running corvane-services, one at a time with the real home scene
// on the real stage: each device has its own account, backend, room and chat client, and
// while it has its turn the home scene and every screen it opens (profiles, friends,
// boards, clans, the table) go through that device's clients. Shared by the end-to-end
// tests that walk the hub by taps on what is drawn.
#include <QPointer>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

#include "quickHarness.h"
#include "servicesProcess.h"
#include "src/scenes/home.h"
#include "src/scripts/chatClient.h"
#include "src/scripts/client.h"

namespace e2e {

struct HubDevice {
  QString name, id, title, ticket;
  std::unique_ptr<backend::BackendClient> backend;
  std::unique_ptr<corvane::RoomClient> room;
  std::unique_ptr<corvane::ChatServiceClient> chat;
  QVariantMap clan;   // the device's _Clan while another device has its turn
  qint64 highScore = 0;
};

class HubE2e : public BackendClientTest {
 protected:
  // The stage at the device size of CORVANE_DEVICE (640x960 when unset).
  void SetUp() override;
  void TearDown() override;

  // A registered player as the launcher leaves it after the login: the room client in the
  // lobby, the chat connected.
  HubDevice& signIn(const QString& name, qint64 highScore = 0);
  // The device's turn: its account in the app state, its clients behind every screen, and
  // home entered as the launcher enters it; the scene's controller.
  corvane::HomeScene* enterHome(HubDevice& d);

  QQuickItem* scene() const;
  QQuickItem* inHome(const QString& name) const { return h->find(name, scene()); }
  // Taps the named item under `from` once it is made and on show.
  void tap(const QString& name, QQuickItem* from);
  // The popup of `group` once it is open and has finished its entrance.
  QQuickItem* opened(QQuickItem* (*group)());
  // Taps `button` under `from` and waits for the popup of `group`, which shows `title`.
  QQuickItem* openBy(const QString& button, QQuickItem* from, QQuickItem* (*group)(), const QString& title);
  // The profile popup once it is open and its player is read; null when none came.
  QQuickItem* profileOnShow();
  // Closes the popup of `group` by its close button.
  void closePopup(QQuickItem* (*group)());
  // Runs the event loop until `what` holds and the device's requests are answered.
  bool settles(const std::function<bool()>& what);
  QString titleOf(QQuickItem* popup) const;
  QString textOf(const QString& name, QQuickItem* from) const;
  // Types into the home scene's chat field and presses send.
  void say(const QString& text);
  // The home feed's drawn bubbles as "<name>: <text>" ("me " before the own).
  QStringList feedTexts() const;
  QStringList feedLines() const;
  bool onChannel(const QString& channel);
  // The live message box's texts (empty when none).
  QStringList alertTexts() const;
  // Saves the window as drawn now as <name>.png into $CORVANE_SCREENSHOTS, or into
  // `defaultShots` when that is unset and it is not empty.
  void shot(const QString& name);
  static void pause(int ms);

  QString defaultShots;
  QTemporaryDir data;
  std::unique_ptr<corvane::testing::QuickHarness> h;
  std::vector<std::unique_ptr<HubDevice>> devices;
  HubDevice* current = nullptr;
  QPointer<corvane::HomeScene> home;
};

}  // namespace e2e
