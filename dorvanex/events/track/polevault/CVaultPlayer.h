// CVaultPlayer: one pole vaulter (a human of single or battle mode; the rivals of single mode
// only get drawn heights). Runs its own vault: ready, a run-up whose speed the player builds by
// tapping the outer buttons, the plant on the middle button, and three button sequences during
// the swing, from which it computes the vault's height and picks its landing. The director
// starts the close-up, introduction, ready and end pose, hands it each frame's buttons and
// reads the flags and heights; the vaulter reports its prompts, marks, sounds and speed to its
// listener (the director, which decides what the display shows and lights the lamps) and moves
// its own half's camera.
//
// The vault's timing runs on the vaulter's own clip clock (the clip's frames at 60 a second
// times the rate, as long as the loaded clip, else as the event's clip table says), which the
// model's animation follows: a clip that did not load still lets the vault go on. Every draw
// comes from the game's generator. Main thread only.
#pragma once

#include "dorvanex/event/CEventPlayer.h"
#include "dorvanex/event/EventButtons.h"
#include "dorvanex/events/track/polevault/VaultConstants.h"
#include "dorvanex/events/track/polevault/VaultRules.h"

#include <cstdint>

class CDirector;
class CVaultCamera;

class CVaultPlayer : public CEventPlayer<vault::VaulterState> {
public:
    using State = vault::VaulterState;
    // Actions of the character's table.
    enum Action : int32_t {
        ACTION_INTRODUCTION = 1,
        ACTION_WIN = 1,  // + pose 1 or 2
        ACTION_LOSE = 4, // + pose 0 to 2
        ACTION_IDLE = 29,
        ACTION_READY = 30,
        ACTION_RUN = 31,
        ACTION_PLANT = 32,
        ACTION_FAILED_PLANT = 36,
        ACTION_LANDING_GOOD = 37,
        ACTION_LANDING_FAIR = 38,
        ACTION_LANDING_FAILED = 39,
    };

    // What a vaulter reports as its vault goes on (side 0 player 1, 1 player 2).
    class Listener {
    public:
        // Set in the ready clip: the run-up may begin.
        virtual void onSet(uint32_t side) = 0;
        // The run-up reached its top speed, or fell back below the pace that needs building up
        // again.
        virtual void onTopSpeed(uint32_t side) = 0;
        virtual void onSpeedDropped(uint32_t side) = 0;
        // The vaulter reached the box: the plant may be made. Then the pole was planted, the
        // swing began, or the plant failed.
        virtual void onPlantWindow(uint32_t side) = 0;
        virtual void onPlanted(uint32_t side) = 0;
        virtual void onSwingStarted(uint32_t side) = 0;
        virtual void onPlantFailed(uint32_t side) = 0;
        // The vaulter is coming down to the landing.
        virtual void onLanding(uint32_t side) = 0;
        // The run-up's speed, 0 (slowest) to 1 (fastest).
        virtual void onSpeed(uint32_t side, float gauge) = 0;
        // Up on the pole (raised) or back at its foot.
        virtual void onRaised(uint32_t side, bool raised) = 0;
        // A button sequence begins: MAX_BUTTONS values, the first `needed` asked for.
        virtual void onSequence(uint32_t side, const int32_t* pattern, int32_t needed) = 0;
        // A button of the sequence answered (right, wrong) or run out of time.
        virtual void onMark(uint32_t side, int32_t index, vault::Mark mark) = 0;
        // The sequence's time left, 1 (all) to 0 (none).
        virtual void onTimeLeft(uint32_t side, float fractionLeft) = 0;
        virtual void onPhaseClosed(uint32_t side) = 0;

    protected:
        ~Listener() = default;
    };

    // side: 0 player 1, 1 player 2; battle: the split screen's mode; listener and camera:
    // the director's, which outlive the vaulter.
    CVaultPlayer(int32_t character, CDirector* director, uint8_t side, bool battle,
                 Listener& listener, CVaultCamera& camera);

    bool load() override;
    void update(float dt) override;
    void control(float dt) override;
    float moveForward(float dt) override;

    // Before each vault; vaultNo: 0 the first, 1 the second.
    void reset(uint32_t vaultNo);
    // Before control each frame: this frame's buttons, and whether every mark of the current
    // sequence has been answered and played out on the display.
    void takeFrame(const EventButtons& buttons, bool marksDone);
    // The end pose at the end camera: won: winning pose index (1 or 2), else losing pose index
    // (0 to 2).
    void endPose(bool won, int32_t index);

    bool isFinished() const { return m_finished; }
    bool isAnimationEnded() const { return m_animationDone; }
    bool isReadyToRun() const { return m_readyToRun; }
    float getHeight(uint32_t vault) const {
        ZQ_ASSERT(vault < vault::NR_VAULTS, "vault out of range");
        return m_height[vault];
    }
    float getTotal() const { return m_height[0] + m_height[1]; }
    vault::SwingPhase getPhase() const { return m_phase; }
    int32_t getSpeedLevel() const { return m_speedLevel; }
    float getPlantSpeed() const { return m_plantSpeed; }
    float getPlantTime() const { return m_plantTime; }
    float getPhaseTime(uint32_t phase) const {
        ZQ_ASSERT(phase < 3, "phase out of range");
        return m_phaseTime[phase];
    }
    int32_t getMisses(uint32_t phase) const {
        ZQ_ASSERT(phase < 3, "phase out of range");
        return m_misses[phase];
    }
    int32_t getPatternRow(uint32_t vault) const {
        ZQ_ASSERT(vault < vault::NR_VAULTS, "vault out of range");
        return m_patternRow[vault];
    }
    int32_t getSwingClip() const { return m_swingAnimation; }
    int32_t getNeeded() const { return m_needed; }
    int32_t getGrade() const { return m_grade; }
    bool isPlantOk() const { return m_plantOk; }
    int32_t getSteps() const { return m_steps; }
    // The pattern of the current phase, MAX_BUTTONS values (not once CLEARED).
    const int32_t* getPattern() const;
    // The vaulter's clip clock: frame of the current clip.
    float getClipFrame() const;
    uint8_t getSide() const { return m_side; }

private:
    void enterState(State state) override;
    void readInput();
    void updateRunAnimation();
    void controlRunUp(float dt);
    void controlPlant();
    void controlSwing();
    void controlSequence();
    void pressCheck();
    void storeHeight();
    void updateSounds(float previousFrame);
    void playStepSound(bool right);
    // The clip clock.
    void startClip(int32_t action, bool loop, float rate);
    void setClipRate(float rate);
    bool isClipEnded() const;
    float clipFrames(int32_t action) const;
    // The current phase's index (not once CLEARED).
    uint32_t phaseIndex() const;

    Listener& m_listener;
    CVaultCamera& m_camera;
    const uint8_t m_side;
    const bool m_battle;
    // This frame's buttons and marks, from the director.
    EventButtons m_buttons;
    bool m_marksDone = true;
    // The vault being made: 0 the first, 1 the second.
    uint32_t m_vault = 0;
    vault::SwingPhase m_phase = vault::SwingPhase::FIRST;
    uint32_t m_input = vault::NO_BUTTON;
    int32_t m_pressed = 0;
    int32_t m_misses[vault::NR_PHASES] = {};
    int32_t m_patternRow[vault::NR_VAULTS] = {};
    int32_t m_swingAnimation = vault::FIRST_SWING;
    float m_phaseTime[vault::NR_PHASES] = {};
    float m_plantTime = 0.0f;
    float m_plantSpeed = 0.0f;
    int32_t m_steps = 0;
    int32_t m_speedLevel = 0;
    int32_t m_needed = 0;
    float m_height[vault::NR_VAULTS] = {};
    int32_t m_grade = 0;
    bool m_planted = false;
    bool m_plantOk = true;
    bool m_finished = false;
    bool m_animationDone = false;
    bool m_readyToRun = false;
    bool m_inputOn = false;
    // The current sequence: its buttons answered within its time, then their marks played
    // out, then (buttons left unanswered) the time-out marks played out before it closes.
    enum class SequenceStep : uint8_t { ANSWERING, ANSWERED, TIMING_OUT };
    SequenceStep m_sequenceStep = SequenceStep::ANSWERING;
    // From the ready clip's set frame until the top speed, and again once the run-up has
    // fallen back; off from the plant on.
    bool m_buildingSpeed = false;
    bool m_speedUp = false;
    bool m_readyPromptStarted = false;
    bool m_landSounded = false;
    bool m_jumpSounded = false;
    bool m_pushSounded = false;
    int32_t m_face = 9;
    // Clip clock.
    int32_t m_clipAction = -1;
    float m_clipTime = 0.0f;
    float m_clipRate = 1.0f;
    bool m_clipLoop = false;
    uint32_t m_clipCycles = 0;
};
