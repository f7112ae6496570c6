// The manifest rows and archives that code addresses by number, named once. The numbers are
// positions in the manifest's tables (CResourceManifest_rows.cpp) and move with them: the
// manifest test checks every name here against the file it stands for. Code that needs a new
// row by number adds it here rather than writing the number.
#pragma once

#include <cstdint>

namespace manifest_row {

// The common layouts, each followed by its textures (archive COMMON_LAYOUTS).
constexpr uint32_t RESULT_LAYOUT = 42;     // the result scores
constexpr uint32_t RESULT_GLYPHS = 43;     // its digit strip
constexpr uint32_t RESULT_SHEETS = 44;     // its unit sheets
constexpr uint32_t BACKGROUND_LAYOUT = 45; // the background's side panels
constexpr uint32_t COUNTDOWN_LAYOUT = 48;  // the time-limit display
constexpr uint32_t COUNTDOWN_DIGITS = 49;  // its digit sheet
constexpr uint32_t HUD_LAYOUT = 50;        // the event panel
constexpr uint32_t HUD_PARTS_0 = 51;
constexpr uint32_t HUD_PARTS_1 = 52;
constexpr uint32_t HUD_PLATES = 53;
constexpr uint32_t BOARD_LAYOUT = 58; // the record board
constexpr uint32_t BOARD_ART = 59;
constexpr uint32_t OFFLINE_LAYOUT = 60; // the offline banner
constexpr uint32_t OFFLINE_ART = 61;
constexpr uint32_t LOADING_LAYOUT = 62; // the loading banner, the background's event banner

constexpr uint32_t FONT = 147;    // the game's font file (archive of the fonts)
constexpr uint32_t STADIUM = 167; // the athletics stadium model the track events share

// The common textures (archive COMMON_TEXTURES).
constexpr uint32_t DIGIT_TEXTURE = 163; // the time digits of the event panels
constexpr uint32_t FLARE_TEXTURE = 165;
constexpr uint32_t SOUND_LIST = 1319; // the sound-effect list (archive COMMON_SOUNDS)

} // namespace manifest_row

namespace manifest_archive {

constexpr uint32_t COMMON_LAYOUTS = 2;
constexpr uint32_t COMMON_TEXTURES = 20;
constexpr uint32_t CAMERA_100M = 30;
constexpr uint32_t CAMERA_POLE_VAULT = 66;
constexpr uint32_t CAMERA_LONG_JUMP = 67;
constexpr uint32_t COMMON_SOUNDS = 74;

} // namespace manifest_archive
