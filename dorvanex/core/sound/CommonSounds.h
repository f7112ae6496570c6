// The sounds the events share, each named once: the game's common effects and jingles, and the
// few that one event's set lends to others. An event names its own sounds in its constants
// header (its SOUNDS table, by SOUND_ index) and plays these by their names here. Plain data.
#pragma once

#include <cstdint>

namespace common_sound {

// The crowd's loops and its big cheer.
inline constexpr char16_t BACKGROUND_CHEER[] = u"SPCommonBackgroundCheer.adpcm.sound";
inline constexpr char16_t BACKGROUND_CHEER_SMALL[] = u"SPCommonBackgroundcheerSmall.adpcm.sound";
inline constexpr char16_t BACKGROUND_CHEER_SUBURB[] = u"SPCommonBackgroundcheerSuburb.adpcm.sound";
inline constexpr char16_t CHEER_BIG[] = u"SPCommonCheerBig.adpcm.sound";
// A press that confirms, and one that is refused.
inline constexpr char16_t CURSOR_OK[] = u"SPCommonCursorOK.adpcm.sound";
inline constexpr char16_t ERROR_BUTTON[] = u"SPCommonErrorButton.adpcm.sound";
// The start call and the starter's gun.
inline constexpr char16_t START[] = u"SPCommonStart.adpcm.sound";
inline constexpr char16_t START_GUN[] = u"SPCommonStartGun.adpcm.sound";
// A press that adds power.
inline constexpr char16_t ADD_POWER[] = u"SPCommonAddPower.adpcm.sound";
// The result board coming in (single, battle) and going out, and a new record on it.
inline constexpr char16_t FADE_IN_RESULT[] = u"SPCommonFadeInResult.adpcm.sound";
inline constexpr char16_t FADE_IN_RESULT_MULTI[] = u"SPCommonFadeInResultMulti.adpcm.sound";
inline constexpr char16_t FADE_OUT_RESULT[] = u"SPCommonFadeOutResult.adpcm.sound";
inline constexpr char16_t NEW_RECORD[] = u"SPCommonNewRecord.adpcm.sound";
// The ticket taken (single, battle).
inline constexpr char16_t DELETE_TICKET[] = u"SPCommonDeleteTicket.adpcm.sound";
inline constexpr char16_t DELETE_TICKET_MULTI[] = u"SPCommonDeleteTicketMulti.adpcm.sound";
// The jingles of a won and a lost event, played as music.
inline constexpr char16_t WIN_JINGLE[] = u"SPCommonWinJingle.adpcm.sound";
inline constexpr char16_t LOSE_JINGLE[] = u"SPCommonFalseJingle.adpcm.sound";
// The celebration's fireworks: the four big ones (one drawn a burst), then the small one of the
// smoke.
inline constexpr uint32_t NR_BIG_FIREWORKS = 4;
inline constexpr const char16_t* FIREWORKS[NR_BIG_FIREWORKS + 1] = {
    u"SPCommonFireworkBig1.adpcm.sound", u"SPCommonFireworkBig2.adpcm.sound",
    u"SPCommonFireworkBig3.adpcm.sound", u"SPCommonFireworkBig4.adpcm.sound",
    u"SPCommonFireworkSmall.adpcm.sound"};
inline constexpr const char16_t* FIREWORK_SMALL = FIREWORKS[NR_BIG_FIREWORKS];

// The sprint's sounds the other track events play as well: the false start's call, the speed
// gained, the fast run's footfalls and the starting blocks.
inline constexpr char16_t FOUL[] = u"SP100MFoul.adpcm.sound";
inline constexpr char16_t SPEED_UP[] = u"SP100MSpeedUp.adpcm.sound";
inline constexpr char16_t RUN_FAST[] = u"SP100MrunFast.adpcm.sound";
inline constexpr char16_t STARTING_BLOCKS[] = u"SP100MstartingBlocks.adpcm.sound";

} // namespace common_sound
