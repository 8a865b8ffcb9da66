#pragma once
// The app's advertising: a banner at the bottom of the home scene and interstitials between
// screens, each followed by its completion callback.
#include <functional>

namespace ad {
void showBanner();
void hide();
void loadInter();
// Shows a loaded interstitial and runs onDone once when it is over (closed, ended or
// clicked); with none loaded, asks for one and runs onDone at once.
void showInter(std::function<void()> onDone);
}  // namespace ad
