// EventSound: the one way an event's directors and athletes request sounds, by the names in the
// event's constants header or, for the sounds the events share, in common_sound
// (core/sound/CommonSounds.h), over the game's sound manager. Effects play in the event's group
// unless a group is given; music replaces the running track as the manager decides. Holds no
// state of its own. Main thread only.
#pragma once

#include "dorvanex/core/sound/CommonSounds.h"

#include <cstdint>

class EventSound {
public:
    static void playSe(const char16_t* name);
    // The caller's group and play-count code instead of the sound list's code.
    static void playSeInGroup(const char16_t* name, uint32_t group, uint32_t code);
    // The shared confirm sound of the menus, in the common group.
    static void playCursorOk();
    static void stopSe(const char16_t* name, float fadeMs);
    static void stopSeAll(float fadeMs);
    static bool isPlayingSe(const char16_t* name);

    static void playBgm(const char16_t* name);
    static void stopBgm(float fadeMs);
    static void stopBgmDefaultFade();
};
