/*
 * Records and replays one player's buttons. While recording, the time-tick hook stores each frame
 * time and update turns the went-on and went-off edges of watched buttons into events, keyed by
 * the accumulated time. For replay, prepareReplay swaps in the recorded generator state and
 * startReplay resets the masks and installs the hook, which then feeds the stored frame times
 * back. After that, update applies every event group whose time has been reached and derives the
 * held, edge and repeat masks that the queries read. stopReplay restores the live generator state.
 * The hook carries this pointer, so it must be removed before the recorder goes, as the destructor
 * does.
 */
#include "dorvanex/core/input/CInputRecorder.h"

#include "dorvanex/core/input/GameRandom.h"
#include "zq/zq.h"

#include <algorithm>
#include <cstring>
#include <iterator>

CInputRecorder::~CInputRecorder() {
    removeHook();
}

void CInputRecorder::clearRecording() {
    m_events.clear();
    // Pointed at the end of the emptied map so that it refers to nothing stale.
    m_replayPosition = m_events.end();
    m_buttons.clear();
    m_frameTimes.clear();
    m_frameTimePosition = 0;
    std::memset(m_recordedState, 0, sizeof(m_recordedState));
    m_recordedIndex = btnfmt::MAX_GENERATOR_INDEX;
    m_hasRecording = false;
}

void CInputRecorder::installHook() {
    // The framework keeps one callback, so this replaces any other.
    ZqSystem::setTimeTickCallback(&CInputRecorder::frameTimeHook, this);
    m_hookInstalled = true;
}

void CInputRecorder::removeHook() {
    if (m_hookInstalled) {
        ZqSystem::setTimeTickCallback(nullptr, nullptr);
        m_hookInstalled = false;
    }
}

void CInputRecorder::prepareReplay() {
    // Without a recording the demo keeps the live numbers, and there is nothing to restore.
    if (!m_hasRecording || m_generatorSwapped) {
        return;
    }
    getGameRandomState(m_savedState, &m_savedIndex);
    setGameRandomState(m_recordedState, m_recordedIndex);
    m_generatorSwapped = true;
}

void CInputRecorder::startReplay() {
    m_state = STATE_REPLAYING;
    m_currentMask = m_startMask;
    // Both masks start equal, so the first update shows no edge for buttons already held.
    m_previousMask = m_startMask;
    m_replayPosition = m_events.begin();
    m_time = 0.0f;
    m_repeatMask = 0;
    std::fill(std::begin(m_repeatTimers), std::end(m_repeatTimers), 0.0f);
    m_frameTimePosition = 0;
    installHook();
}

void CInputRecorder::stopReplay() {
    if (m_generatorSwapped) {
        setGameRandomState(m_savedState, m_savedIndex);
        m_generatorSwapped = false;
    }
    m_state = STATE_IDLE;
    removeHook();
}

void CInputRecorder::startRecording(const uint32_t* const buttons, const uint32_t count) {
    clearRecording();
    // A null list records no buttons, and buttons at or above BUTTON_LIMIT are dropped.
    for (uint32_t i = 0; buttons != nullptr && i < count; ++i) {
        if (buttons[i] < btnfmt::BUTTON_LIMIT) {
            m_buttons.push_back(buttons[i]);
        }
    }
    getGameRandomState(m_recordedState, &m_recordedIndex);
    // Held to the maximum so that buildImage's index check accepts it.
    m_recordedIndex = std::min(m_recordedIndex, btnfmt::MAX_GENERATOR_INDEX);
    m_time = 0.0f;
    m_hasRecording = true;
    m_state = STATE_RECORDING;
    installHook();
}

void CInputRecorder::stopRecording() {
    // Does nothing outside recording, so calling it during a replay leaves the replay running.
    if (m_state == STATE_RECORDING) {
        m_state = STATE_IDLE;
        removeHook();
    }
}

void CInputRecorder::frameTimeHook(uint32_t& timeTick, void* const arg) {
    CInputRecorder& r = *static_cast<CInputRecorder*>(arg);
    if (r.m_state == STATE_RECORDING) {
        r.m_frameTimes.push_back(std::clamp(timeTick, MIN_FRAME_TIME, MAX_FRAME_TIME));
    } else if (r.m_state == STATE_REPLAYING && r.m_frameTimePosition < r.m_frameTimes.size()) {
        timeTick =
            std::clamp(r.m_frameTimes[r.m_frameTimePosition++], MIN_FRAME_TIME, MAX_FRAME_TIME);
    }
}

void CInputRecorder::update(const float dt) {
    if (m_state == STATE_RECORDING) {
        m_time += dt;
        if (m_pInput == nullptr) {
            return;
        }
        std::vector<btnfmt::Event> events;
        for (const uint32_t b : m_buttons) {
            if (m_pInput->getButtonOn(b) != 0) {
                events.push_back({btnfmt::KIND_ON, b});
                // A tap inside one frame is also let go: keep the release so that the replay
                // does not hold the button for ever.
                if (m_pInput->getButtonOff(b) != 0 && m_pInput->getButton(b) == 0) {
                    events.push_back({btnfmt::KIND_OFF, b});
                }
            } else if (m_pInput->getButtonOff(b) != 0) {
                events.push_back({btnfmt::KIND_OFF, b});
            }
        }
        if (!events.empty()) {
            // Events at an equal accumulated time join one group.
            std::vector<btnfmt::Event>& group = m_events[m_time];
            group.insert(group.end(), events.begin(), events.end());
        }
        return;
    }
    if (m_state != STATE_REPLAYING) {
        return;
    }
    m_time += dt;
    // Edges last a single update, because the previous mask is always the last frame's mask.
    m_previousMask = m_currentMask;
    // Every group at or before the current time is applied in one update, in map order; a later
    // event for the same button wins. With 16 ms frames and groups at 10 and 20, the first update
    // applies 10 and the second applies 20.
    for (; m_replayPosition != m_events.end() && !(m_replayPosition->first > m_time);
         ++m_replayPosition) {
        for (const btnfmt::Event& e : m_replayPosition->second) {
            if (e.kind == btnfmt::KIND_ON) {
                m_currentMask |= bit(e.button);
            } else {
                m_currentMask &= ~bit(e.button);
            }
        }
    }
    // Each button repeats on its own time, restarted by its press, as the live input does.
    for (const uint32_t b : m_buttons) {
        const uint32_t m = bit(b);
        // Out-of-range buttons give a zero bit and are skipped.
        if (m == 0) {
            continue;
        }
        float& timer = m_repeatTimers[b];
        const bool justOn = (m_currentMask & m) != 0 && (m_previousMask & m) == 0;
        if ((m_currentMask & m) == 0) {
            timer = 0.0f;
            m_repeatMask &= ~m;
        } else if (justOn) {
            timer = 0.0f;
            m_repeatMask |= m;
        } else if (timer < m_repeatDelay) {
            timer += dt;
            m_repeatMask &= ~m;
        } else {
            m_repeatMask |= m;
        }
    }
}

bool CInputRecorder::getButton(const uint32_t button) const {
    return isReplaying() && (m_currentMask & bit(button)) != 0;
}

bool CInputRecorder::getButtonOn(const uint32_t button) const {
    const uint32_t m = bit(button);
    return isReplaying() && (m_currentMask & m) != 0 && (m_previousMask & m) == 0;
}

bool CInputRecorder::getButtonOff(const uint32_t button) const {
    const uint32_t m = bit(button);
    return isReplaying() && (m_previousMask & m) != 0 && (m_currentMask & m) == 0;
}

bool CInputRecorder::getButtonRepeat(const uint32_t button) const {
    return isReplaying() && (m_repeatMask & bit(button)) != 0;
}
