/*
 * Keeps one completion callback for the interstitial on screen and runs it when the mediation
 * plugin reports an end or a display failure. Each public function goes through plugin(), which
 * starts the mediation on first need.
 */
#include "src/scripts/ad.h"

#include <QDateTime>

#include "platform/ads/adMediation.h"
#include "src/appState.h"
#include "src/keys.h"

namespace ad {
namespace {
using Kind = AdMediation::Kind;
using Phase = AdMediation::Phase;

std::function<void()> pending;

// The callback is taken out before it runs, so it may itself call showInter(), and a second ending
// event for the same ad finds nothing left to run.
void runPending() {
  if (!pending) return;
  auto done = std::move(pending);
  pending = nullptr;
  done();
}

void onEvent(const AdMediation::Event& event) {
  switch (event.phase) {
    case Phase::Loaded:
      if (event.type == Kind::Banner) AdMediation::instance().showBannerAtBottom();
      break;
    case Phase::Closed:
    case Phase::PlaybackEnded:
    case Phase::Clicked:
      runPending();
      break;
    case Phase::DisplayFailed:
      // Nowhere to draw it: the caller goes on as if none had been loaded.
      if (event.type == Kind::Interstitial) runPending();
      break;
    default:
      break;
  }
}

AdMediation& plugin() {
  AdMediation& p = AdMediation::instance();
  if (!p.isStarted()) {
    pending = nullptr;
    p.start(QString::fromUtf8(keys::AdNetSDKKey), false, false, onEvent);
  }
  return p;
}
}  // namespace

void showBanner() {
  AdMediation& p = plugin();
  if (p.isLoaded(Kind::Banner))
    p.showBannerAtBottom();
  else
    p.load(Kind::Banner, QString::fromUtf8(keys::AdNetIOSBannerID),
           QString::fromUtf8(keys::AdNetAndroidBannerID));
}

void hide() { plugin().hideBanner(); }

void loadInter() {
  AdMediation& p = plugin();
  if (!p.isLoaded(Kind::Interstitial))
    p.load(Kind::Interstitial, QString::fromUtf8(keys::AdNetIOSInterstitialID),
           QString::fromUtf8(keys::AdNetAndroidInterstitialID));
}

void showInter(std::function<void()> onDone) {
  AdMediation& p = plugin();
  // While one is on screen no second can show; the callback of the one shown still waits.
  if (p.isLoaded(Kind::Interstitial) && !p.interstitialVisible()) {
    // Stored before the ad is shown, so that an event raised during showInterstitial() already
    // finds it. The time is recorded only if the ad really became visible.
    pending = std::move(onDone);
    p.showInterstitial();
    if (p.interstitialVisible()) corvane::AppState::instance().setLastInter(QDateTime::currentSecsSinceEpoch());
    return;
  }
  loadInter();
  if (onDone) onDone();
}
}  // namespace ad
