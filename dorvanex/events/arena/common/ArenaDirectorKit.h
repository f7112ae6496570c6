// What the arena duel directors (boxing, table tennis, fencing) do alike around their own
// play: both players' three buttons read once a frame, the chapter's camera animations,
// textures and effects requested and their cameras made, the heads-up panel's players, the
// ticket taken through the panel's ticket move, the results stored, and the effects and the
// ground shadow put back at release. The events keep their own rules; these are the steps
// they share. Main thread only.
#pragma once

#include "zq/zq.h"

#include <cstdint>
#include <span>

class CEventHud;

// Both players' buttons 0..2 as read at the start of the frame: pressed and released this
// frame, held now.
class CArenaButtons {
public:
    // Reads all six buttons in the order (0,0) .. (1,2).
    void read();
    // False for a player above 1 or a button above 2.
    bool isPressed(uint32_t player, uint32_t button) const;
    bool isReleased(uint32_t player, uint32_t button) const;
    bool isHeld(uint32_t player, uint32_t button) const;

private:
    bool m_pressed[2][3] = {};
    bool m_released[2][3] = {};
    bool m_held[2][3] = {};
};

namespace arena_director {

// Requests the camera animations and textures into the chapter bank, then the fire effects,
// the event's own effects and the common ones.
void requestObjects(std::span<const int32_t> cameraAnimations, std::span<const int32_t> textures,
                    std::span<const int32_t> effects);
// Requests a layout that is no resident one (the banners' layout 73) into the chapter bank,
// with the textures that follow it in its archive. Without it the banner slots stay empty.
void requestChapterLayout(uint32_t row);
// One animated camera per animation, in order.
void createAnimatedCameras(std::span<const int32_t> animations);
// Player 1's character on the panel, and player 2's in battle mode.
void setPanelPlayers(CEventHud& hud, bool battle);
// Starts the panel's ticket move when `take` holds and this is no attract demo; true when it
// started (the caller plays its sound).
bool startTicketMove(CEventHud& hud, bool take);
// The event's results: single mode player 1 with its win flag (the counts too) and key 0 for
// a win, 1 for a loss; battle mode both players with their win flags, counts 0 and key -1.
void storeDuelResults(uint32_t event, bool battle, float value, const uint8_t (&wins)[2]);
// Stops and clears the effects, resets the fire effects and puts the ground shadow back.
void releaseEffects(const ZqVector4& shadowLight, const ZqVector3& shadowPoint,
                    const ZqVector3& up);

} // namespace arena_director
