// What the front-end screens share: the screen's layout (bank 1 first, then the resident
// bank), its resource list (every row of its archive), layer elements that are played, hidden
// and waited on, the selection lamps, the menu sounds and the clear of the back buffer the
// screens draw on. A layer of a layout that did not load plays as an empty layer, which ends
// at once, so no screen waits on a missing asset. Main thread only.
#pragma once

#include "dorvanex/scene/CResourceManager.h"

#include <cstdint>
#include <vector>

class CDldElement;
class CDldElementList;
class CDldFile;
class CDldLayer;

namespace screen {

// The menu sounds of every screen.
inline constexpr char16_t SOUND_ERROR[] = u"SPCommonErrorButton.adpcm.sound";
inline constexpr char16_t SOUND_CURSOR[] = u"SPCommonCursorMove.adpcm.sound";
inline constexpr char16_t SOUND_CHANGE_MENU[] = u"SPCommonChangeMenu.adpcm.sound";
inline constexpr char16_t BGM_MODE_SELECT[] = u"SPCommonModeSelectLoop.adpcm.sound";

// The six button lamps of the two players (29 + 3p .. 31 + 3p).
inline constexpr uint32_t FIRST_SELECTION_LAMP = 29;
inline constexpr uint32_t NR_SELECTION_LAMPS = 6;
// The six lamps from a mask (bit i: lamp 29 + i).
void setSelectionLamps(uint32_t mask);
inline constexpr uint32_t LAMPS_OFF = 0;
// Player 1's three buttons.
inline constexpr uint32_t LAMPS_PLAYER_1 = 0x07;
inline constexpr uint32_t LAMPS_ALL = 0x3F;

void playSe(const char16_t* name);
void playErrorSound();
void playCursorSound();

// The rows of the archive, in archive order, ended by a pair of kind 0.
std::vector<CResourceManager::Pair> archiveResourceList(uint32_t archive);

// Null when neither bank holds the row.
CDldFile* findLayout(uint32_t row);

// A layer element of the list; null when the list is full (callers then skip it).
CDldElement* addLayer(CDldElementList* list, CDldFile* file, uint32_t layer, uint32_t priority);
// A texture of either bank stretched over the 1024 x 768 screen, shown; null when the list is full
// or the texture is missing or empty.
CDldElement* addPicture(CDldElementList* list, uint32_t textureRow, uint32_t priority);
// Plays the layer on the element and shows it (nothing for a null element).
void play(CDldElement* element, uint32_t layer, uint32_t endMode);
void playOnce(CDldElement* element, uint32_t layer);
void playLoop(CDldElement* element, uint32_t layer);
void show(CDldElement* element, bool shown);
// The entrance of a selection screen: the background's loop layer, the limit timer started
// (where there is one) and the panel's entrance played once.
void enterSelection(uint32_t backgroundLayer, CDldElement* panel, uint32_t entranceLayer);
// True for a null element and for a layer that ended.
bool isEnded(const CDldElement* element);
CDldLayer* layerOf(const CDldElement* element);

// The back buffer as the screens' target, cleared to black.
void clearScreen();

// Key repeat counts as a press for the wheel moves.
bool isPressedOrRepeated(uint32_t player, uint32_t button);

} // namespace screen
