// The manifest rows and archives of the front-end screens: each screen's layout and the
// archive whose rows are its resource list, and the two pictures of the warning screen.
#pragma once

#include <cstdint>

namespace screen_row {
constexpr uint32_t TITLE_LAYOUT = 81;
constexpr uint32_t MODE_LAYOUT = 90;
constexpr uint32_t CHARACTER_LAYOUT = 103;
constexpr uint32_t EVENT_LAYOUT = 117;
constexpr uint32_t NAME_LAYOUT = 148;
constexpr uint32_t MAKER_TEXTURE = 164;
constexpr uint32_t WARNING_TEXTURE = 166;
} // namespace screen_row

namespace screen_archive {
constexpr uint32_t TITLE = 5;
constexpr uint32_t SELECT_MODE = 6;
constexpr uint32_t SELECT_CHARACTER = 8;
constexpr uint32_t SELECT_GAME = 9;
constexpr uint32_t EDIT_NAME = 15;
} // namespace screen_archive
