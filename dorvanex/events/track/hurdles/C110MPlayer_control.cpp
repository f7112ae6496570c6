// The hurdlers' controls: a player's buttons (two taps and the jump) and a computer runner's
// reaction, tapping rhythm, jumps and surge.
#include "dorvanex/core/input/GameRandom.h"
#include "dorvanex/event/EventButtons.h"
#include "dorvanex/event/EventSound.h"
#include "dorvanex/events/track/hurdles/C110MPlayer.h"
#include "dorvanex/play/CGameWork.h"

using namespace hurdles110;
using namespace track_race;

namespace {

// A computer runner leaves the blocks with START_GOOD only when its row's startQuality is above
// 50; exactly 50 or below gives START_SLOW.
constexpr float GOOD_START_QUALITY = 50.0f;
constexpr float SURGE_RATIO_LOW = 2.0f;
constexpr float SURGE_RATIO_HIGH = 2.5f;

// Maps a raw 32-bit random number onto the range 0 to 1 by dividing by 2^32, so 2147483648 gives
// 0.5.
float fraction(const uint32_t r) {
    return static_cast<float>(static_cast<double>(r) / 4294967296.0);
}

} // namespace

C110MPlayerHuman::C110MPlayerHuman(const int32_t character, CGameDirector* const director,
                                   const EventButtons& buttons)
    : C110MPlayer(character, director, buttons) {
    setHumanFlag(true);
}

// Button 0 and button 2 are the two taps and button 1 is the jump; they are read every frame, but
// the run rules only apply in RUN and RUN_TOP, before the base control.
void C110MPlayerHuman::control(const float dt) {
    const uint32_t player = getPlayerNo();
    const EventButtons& buttons = this->buttons();
    m_tapA = buttons.isOn(player, 0);
    m_jump = buttons.isOn(player, 1);
    m_tapB = buttons.isOn(player, 2);
    if (getState() == State::RUN || getState() == State::RUN_TOP) {
        controlRun(dt);
    }
    C110MPlayer::control(dt);
}

void C110MPlayerHuman::controlStart(float) {
    if (!m_crouched) {
        EventSound::playSe(common_sound::ADD_POWER);
        crouch();
        return;
    }
    // Once crouched, a tap is only taken after the crouch clip has ended, unless the director
    // forces the start through m_startNow.
    if (((m_tapA || m_tapB) && isAnimationEnded()) || m_startNow) {
        judgeStartNow();
    }
}

// A tap wins over the jump in the same frame; with no button the drag grows with the square of
// speed, so at 10 m/s it is 100 times HUMAN_DRAG.
void C110MPlayerHuman::controlRun(float) {
    if (m_tapA || m_tapB) {
        // Both tap buttons in one frame are one step.
        setAcceleration(HUMAN_TAP);
    } else if (m_jump) {
        updateHurdleRatio();
        judgeJump();
    } else {
        const float v = getSpeed();
        setAcceleration(-HUMAN_DRAG * v * v);
    }
}

// The level is clamped, so -3 becomes 0 and 15 becomes the last row.
C110MPlayerAI::C110MPlayerAI(const int32_t character, CGameDirector* const director,
                             const EventButtons& buttons, const int32_t level, const bool strongest)
    : C110MPlayer(character, director, buttons),
      m_level(level < 0 ? 0
                        : (level >= static_cast<int32_t>(NR_AI_LEVELS) ? NR_AI_LEVELS - 1 : level)),
      m_strongest(strongest) {
    // Levels 10 and 11 read this table's own twelve rows.
    m_row = AI_TABLE[m_level];
    // A counter word of 1 picks the shorter reaction base.
    const int32_t base =
        CGameWork::getInstance().getCounterWord() == 1 ? REACTION_BASE_SHORT : REACTION_BASE;
    m_reactionFrames = reactionFrames(m_row.reaction, base, getGameRandom());
}

void C110MPlayerAI::control(const float dt) {
    const State state = getState();
    if (state == State::RUN || state == State::RUN_TOP) {
        controlRun(dt);
        if (m_strongest) {
            surge();
        }
    }
    C110MPlayer::control(dt);
}

// The first call crouches and restarts the frame count; after that the runner counts frames, stays
// put while held, and starts after its reaction plus START_EXTRA_FRAMES frames or when forced.
void C110MPlayerAI::controlStart(float) {
    if (!m_crouched) {
        crouch();
        m_runStarted = true;
        m_frames = 0;
        return;
    }
    ++m_frames;
    if (m_hold) {
        return;
    }
    if (m_frames >= static_cast<uint32_t>(m_reactionFrames + START_EXTRA_FRAMES) || m_startNow) {
        judgeAs(m_row.startQuality > GOOD_START_QUALITY ? START_GOOD : START_SLOW);
    }
}

// The runner taps once every 60 / tapsPerSecond frames: at 6 taps per second the interval is 10,
// so from a restarted count it taps on frames 1, 11, 21 and coasts against the drag in between.
void C110MPlayerAI::controlRun(float) {
    ++m_frames;
    const float interval = 60.0f / m_row.tapsPerSecond;
    if (static_cast<float>(m_frames) <= static_cast<float>(m_taps) * interval) {
        const float v = getSpeed();
        setAcceleration(-AI_DRAG * v * v);
    } else {
        ++m_taps;
        setAcceleration(AI_TAP);
    }
    updateHurdleRatio();
    const float r = getHurdleRatio();
    if (r > SURGE_RATIO_LOW && r < SURGE_RATIO_HIGH) {
        judgeJump();
    }
}

// A surge starts when the human leads by more than SURGE_GAP and is not jumping. It fixes the
// speed at that moment and then sets the speed each frame to that base times (1 + random ×
// factor). It pauses without counting while the human jumps and ends once its frame count passes
// s.frames. Difficulty 1 to 4 picks row 0 to 3, and any other difficulty picks row 3.
void C110MPlayerAI::surge() {
    const C110MPlayer* const human = m_human;
    if (human == nullptr) {
        return;
    }
    const bool humanJumping = human->getState() == State::JUMP;
    if (!m_surging && !humanJumping && human->getDistance() - getDistance() > SURGE_GAP) {
        m_surging = true;
        m_surgeFrames = 0;
        m_surgeBase = getSpeed();
    }
    if (!m_surging || humanJumping) {
        return;
    }
    const int32_t difficulty = CGameWork::getInstance().getDifficulty();
    const Surge& s = SURGES[difficulty >= 1 && difficulty <= 4 ? difficulty - 1 : 3];
    setSpeed(m_surgeBase * (1.0f + fraction(getGameRandom()) * s.factor));
    ++m_surgeFrames;
    ++m_surgeTotal;
    if (m_surgeFrames > s.frames) {
        m_surging = false;
    }
}

// Each clip end in a run or jump state counts as two steps.
bool C110MPlayerAI::updateStepCount() {
    const State state = getState();
    if ((state == State::RUN || state == State::RUN_TOP || state == State::JUMP) && isClipEnded()) {
        m_steps += 2;
        return true;
    }
    return false;
}
