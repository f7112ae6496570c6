// CRaceDirector: what the sprint races' directors (100 m, 110 m) share over CGameDirector (which
// reads the buttons and drives the heads-up each race makes in its constructor): the chapter
// hooks (the race's rows requested, its cameras stepped), the race clock, the race's lamp
// patterns, and the race's shared states: the introduction with its camera and fade, the marks,
// the set, the result board coming in and going, and the ticket. Each race keeps its own states in
// an EventStateMachine of its own enumeration (the stored numbers differ) and dispatches to these
// handlers from its switch; they move on through raceTo(), where the race names its state for
// the phase. What differs between the races comes through the hooks: the runners' placing and
// poses, the cameras, the foul rules, the finish and the result. Main thread only.
#pragma once

#include "dorvanex/event/CGameDirector.h"
#include "dorvanex/event/EventButtons.h"
#include "dorvanex/events/track/common/RaceConstants.h"

#include <cstdint>
#include <optional>
#include <span>

class CTrackHud;
class CTrackRunner;

// The players' button lamps: all on, the tap buttons (outer) on, the middle one on, the middle
// one off (the others kept), all off (the players'), all off on both panels.
enum class RaceLamps { AllOn, OuterOn, MiddleOn, MiddleOff, AllOff, BothPanelsOff };

class CRaceDirector : public CGameDirector {
public:
    static constexpr uint32_t NR_LANES = 4;

    // What a race gives the shared director: its event, its rows (manifest) and its sounds.
    struct Race {
        uint32_t event;
        std::span<const int32_t> soundRows;
        std::span<const int32_t> cameraRows;
        std::span<const uint32_t> layoutRows;
        const char16_t* seReady;
        RaceLamps setLamps;
    };

    ~CRaceDirector() override;

    bool onLoadEnd() override;
    bool isObjectsLoaded() override;
    bool onStart() override;
    void onUpdate(float dt) override;
    void endRenderPlayer1() override;
    void endRenderPlayer2() override;
    void release() override;

    uint32_t getNrRunners() const { return isBattle() ? 2 : NR_LANES; }
    // The runner in a lane (null beyond the race's runners).
    CTrackRunner* getTrackRunner(uint32_t lane) const;
    // The character in each lane (single mode: lanes 1 to 3 as picked).
    int32_t getLaneCharacter(uint32_t lane) const {
        ZQ_ASSERT(lane < NR_LANES, "lane out of range");
        return m_characters[lane];
    }
    // ms since the gun.
    float getRaceClock() const { return m_raceClock; }
    bool hasNewRecord() const { return m_newRecord; }
    // Whether element e plays (drawing on); false for a missing element.
    bool isElementShown(uint32_t e) const;
    uint32_t getElementLayer(uint32_t e) const;
    // The race's heads-up (made with the director, never null).
    virtual CTrackHud* getHud() const = 0;

protected:
    CRaceDirector(const Race& race);

    // Enters the race's state for a phase.
    virtual void raceTo(RacePhase phase) = 0;
    // The shared handler the race's state runs; none for a state of the race's own.
    virtual std::optional<RaceStep> raceStep() const = 0;
    // Runs the handler of a state of the race's own (its switch).
    virtual void updateOwnState(float dt) = 0;
    // Requests the camera paths (the race's rows unless it changes them).
    virtual void requestCameras();
    // Each frame after the heads-up and the cameras: the live times.
    virtual void updateLiveTimes() = 0;
    // The music's fade at the release.
    virtual void stopMusicAtRelease();

    // Hooks of the shared states (CRaceDirector_states.cpp).
    // The introduction: the runners placed at the start (before they are moved for its camera),
    // then posed with the camera on them.
    virtual void placeRunnersForIntroduction() = 0;
    virtual void onIntroduction() = 0;
    // Each frame of the introduction's camera until it ends or is skipped (the skip and its
    // sound are the race's); then whether the camera and its hold have ended.
    virtual void updateIntroductionHold(float /*dt*/) {}
    virtual bool isIntroductionEnded() const = 0;
    virtual void onIntroductionOver() {}
    // Each frame of the fade until it is out; then, the race faded in.
    virtual void onFading() {}
    virtual void onFadedIn() {}
    // The best-record part of the panel shows during the race.
    virtual bool showsPanelExtra() const = 0;
    virtual void onMarks() = 0;
    virtual void onSet() = 0;
    // The gun: the race begins.
    virtual void fireGun() = 0;
    // The race ended: places, times and the new record decided.
    virtual void onRaceEnd() = 0;
    // The new-record mark shows on the board.
    virtual bool showsRecord() const = 0;
    virtual void showResultRows() = 0;
    // A single-mode player who loses the ticket.
    virtual bool losesTicket() const = 0;

    // Runs the handler of the race's state, once a frame from the race's updateGame: the shared
    // one (CRaceDirector_states.cpp) or the race's own.
    void updateState(float dt);
    // The entry action of a race's state (its enterState calls it with its states): the runners
    // told whether they wait for the gun; the introduction's camera, the marks held, the set,
    // the run and the end waiting for the board act as they are entered.
    template <typename State>
    void enterRaceState(const RaceStates<State>& states, const State state) {
        setRunnersBeforeGun(states.isBeforeGun(state));
        if (const std::optional<RacePhase> phase = states.phaseOf(state)) {
            enterRacePhase(*phase);
        }
    }
    // How long the result board holds once it has come in (ms).
    virtual float boardHoldMs() const = 0;
    // The board stood its hold (ms in the state) or a player skipped it.
    bool isBoardEnded(float time) const;
    // A player who skipped the board hears it and the heads-up cuts its hold short.
    void acknowledgeBoardSkip();
    // The board leaves (the heads-up sends it out at its time, or on the skip): its sound.
    void takeBoardAway();

    uint32_t getNrHumans() const { return isBattle() ? 2 : 1; }
    void setLamps(RaceLamps lamps);
    // Moves every runner dx along the track (cm).
    void shiftRunners(float dx);
    // Tells every runner whether the race waits for the gun (from the race's state entered).
    void setRunnersBeforeGun(bool before);

    float m_raceClock = 0.0f;
    bool m_newRecord = false;
    int32_t m_characters[NR_LANES] = {};

private:
    void enterRacePhase(RacePhase phase);
    void updateRaceStep(RaceStep step, float dt);
    void updateIntroduction();
    void updateIntroductionCamera(float dt);
    void updateFade();
    void updateMarks();
    void updateSet();
    void updateEnd();
    void enterEndWaiting();
    void updateBoardIn();
    void updateTicket();

    const Race m_race;
};
