#pragma once
// The names of the stored values the app keeps (saveTable), in one place.
#include <QLatin1String>

namespace stored {
inline constexpr QLatin1String kUsername{"username.json"};
inline constexpr QLatin1String kEmail{"email.json"};
inline constexpr QLatin1String kPassword{"pwd.json"};  // through saveCredential only
inline constexpr QLatin1String kBkId{"bkId.json"};
inline constexpr QLatin1String kSessionTicket{"sessionTicket.json"};
inline constexpr QLatin1String kAvatar{"avatar.json"};
inline constexpr QLatin1String kEmotes{"emotes.json"};
inline constexpr QLatin1String kDeck{"deck.json"};
inline constexpr QLatin1String kWallpaper{"wallpaper.json"};
inline constexpr QLatin1String kSoundOff{"soundOff.json"};
inline constexpr QLatin1String kPartnerSign{"partnerSign.json"};
inline constexpr QLatin1String kRateApp{"rateApp.json"};
inline constexpr QLatin1String kGameRejoinName{"gameRejoinName.json"};
inline constexpr QLatin1String kGameRejoinTime{"gameRejoinTime.json"};
}  // namespace stored
