// The events' sound requests, handed to the one sound manager.
#include "dorvanex/event/EventSound.h"

#include "dorvanex/core/sound/CSoundManager.h"

// Each method forwards straight to the sound manager's instance, so grouping, play counts and
// fades follow the manager's rules.
void EventSound::playSe(const char16_t* const name) {
    CSoundManager::getInstance()->playSe(name);
}

void EventSound::playSeInGroup(const char16_t* const name, const uint32_t group,
                               const uint32_t code) {
    CSoundManager::getInstance()->playSeInGroup(name, group, code);
}

// This goes through the shared playCursorOkSound helper rather than the manager, so the menus and
// events play the same confirm sound.
void EventSound::playCursorOk() {
    playCursorOkSound();
}

void EventSound::stopSe(const char16_t* const name, const float fadeMs) {
    CSoundManager::getInstance()->stopSe(name, fadeMs);
}

void EventSound::stopSeAll(const float fadeMs) {
    CSoundManager::getInstance()->stopSeAll(fadeMs);
}

bool EventSound::isPlayingSe(const char16_t* const name) {
    return CSoundManager::getInstance()->isPlayingSe(name);
}

void EventSound::playBgm(const char16_t* const name) {
    CSoundManager::getInstance()->playBgm(name);
}

void EventSound::stopBgm(const float fadeMs) {
    CSoundManager::getInstance()->stopBgm(fadeMs);
}

// The fade length is whatever the manager uses by default, unlike stopBgm, where the caller
// supplies it.
void EventSound::stopBgmDefaultFade() {
    CSoundManager::getInstance()->stopBgmDefaultFade();
}
