// The numbers both sprint races (100 m, 110 m) use alike: the director's shared timers (ms), the
// button lamps' middle button and the players' marker layers, the form of the table that names a
// race's heads-up numbers, and which of a race's states run the shared handlers. Each race's
// constants header takes these into its own namespace and adds its own. Plain data.
#pragma once

#include "dorvanex/event/CHudSlots.h"
#include "dorvanex/event/EventStateRows.h"
#include "dorvanex/event/SlotEnd.h"

#include <cstdint>
#include <optional>
#include <span>

namespace track_race {

// Director timers (ms).
constexpr uint32_t FADE_MS = 1000;
constexpr float READY_MS = 3000.0f;
constexpr float RESULT_MS = 2000.0f;
constexpr float SE_FADE_INTRO_MS = 3000.0f;
constexpr float SE_FADE_RESULT_MS = 2000.0f;
constexpr float SE_FADE_END_MS = 200.0f;
constexpr float BGM_FADE_END_MS = 2000.0f;
// Runners moved along x for the introduction camera (cm).
constexpr float INTRO_SHIFT = 25.0f;

// The button whose lamp the introduction and the board light; the tap buttons are the others.
constexpr uint32_t MIDDLE_BUTTON = 1;
// The players' markers: their layers in the marker layout.
constexpr int32_t MARKER_LAYER_1P = 0;
constexpr int32_t MARKER_LAYER_2P = 1;

} // namespace track_race

// The shared race states' handlers (CRaceDirector) a race's state runs.
enum class RaceStep { Introduction, IntroductionCamera, Fade, Marks, Set, End, BoardIn, Ticket };

// The phases the shared handlers move on to, and the run itself, whose entry fires the gun.
enum class RacePhase {
    IntroductionCamera, // the introduction's camera runs
    Fade,               // the introduction fades out, the race fades in
    Marks,              // the runners go to their marks
    MarksWaiting,       // the runners hold their marks
    Set,                // "set": the runners wait for the gun
    EndWaiting,         // the result board is to come in
    Board,              // the result board stands
    Run,                // the gun has gone: the race is run
};

// A race's director states for the shared handlers. Both races name the states they share
// alike (OUT, INIT, INIT_CAMERA, INTRODUCTION, INTRODUCTION_CAMERA, READY_1, READY_1_WAITING,
// READY_2, MAIN, END, END_WAITING, TICKET); each names in its constants header the four in which
// they differ (RACE_STATES), and the rest is read here once.
template <typename State> struct RaceOwnStates {
    State fade;       // the introduction fades out, the race fades in (step and phase Fade)
    State gunWaiting; // "set": the runners wait for the gun (phase Set)
    State boardIn;    // the result board is brought in (step BoardIn)
    State board;      // the result board stands (phase Board)
};
template <typename State> class RaceStates {
public:
    constexpr explicit RaceStates(const RaceOwnStates<State>& own) : m_own(own) {}

    // The state a shared handler moves on to.
    constexpr State of(const RacePhase phase) const {
        switch (phase) {
        case RacePhase::IntroductionCamera:
            return State::INTRODUCTION_CAMERA;
        case RacePhase::Fade:
            return m_own.fade;
        case RacePhase::Marks:
            return State::READY_1;
        case RacePhase::MarksWaiting:
            return State::READY_1_WAITING;
        case RacePhase::Set:
            return m_own.gunWaiting;
        case RacePhase::EndWaiting:
            return State::END_WAITING;
        case RacePhase::Board:
            return m_own.board;
        case RacePhase::Run:
            return State::MAIN;
        }
        return State::INTRODUCTION_CAMERA;
    }
    // The phase a state stands for; none for a state no shared handler moves on to.
    constexpr std::optional<RacePhase> phaseOf(const State state) const {
        for (const RacePhase phase : {RacePhase::IntroductionCamera, RacePhase::Fade,
                                      RacePhase::Marks, RacePhase::MarksWaiting, RacePhase::Set,
                                      RacePhase::EndWaiting, RacePhase::Board, RacePhase::Run}) {
            if (of(phase) == state) {
                return phase;
            }
        }
        return std::nullopt;
    }
    // The shared handler a state runs; none for a state of the race's own.
    constexpr std::optional<RaceStep> stepOf(const State state) const {
        const RaceStateStep steps[] = {
            {State::INTRODUCTION, RaceStep::Introduction},
            {State::INTRODUCTION_CAMERA, RaceStep::IntroductionCamera},
            {m_own.fade, RaceStep::Fade},
            {State::READY_1, RaceStep::Marks},
            {State::READY_2, RaceStep::Set},
            {State::END, RaceStep::End},
            {m_own.boardIn, RaceStep::BoardIn},
            {State::TICKET, RaceStep::Ticket},
        };
        for (const RaceStateStep& row : steps) {
            if (row.state == state) {
                return row.step;
            }
        }
        return std::nullopt;
    }
    // Before the gun the runners hold their marks (the set's effect shows, the crowd's flashes go
    // on): from the chapter's first state to the wait for the gun.
    constexpr bool isBeforeGun(const State state) const {
        return isStateIn(state, State::OUT, State::INIT, State::INIT_CAMERA, State::INTRODUCTION,
                         State::INTRODUCTION_CAMERA, m_own.fade, State::READY_1,
                         State::READY_1_WAITING, State::READY_2, m_own.gunWaiting);
    }

private:
    struct RaceStateStep {
        State state;
        RaceStep step;
    };

    RaceOwnStates<State> m_own;
};

// One race's heads-up numbers: its layouts, its elements and the layers (with their play modes
// where the races differ) its intentions play. Kept in the race's constants header.
struct RaceHudTable {
    uint32_t event;
    // The layouts by file (manifest rows), the element list's size, the file of the race panel.
    std::span<const uint32_t> layoutRows;
    uint32_t listSize;
    uint32_t panelFile;
    // Elements.
    uint32_t panel;
    uint32_t caption;
    PlayerSlots prompts; // player 1's is the introduction's prompt too
    uint32_t result;
    uint32_t record;
    uint32_t placeMark;
    PlayerSlots clocks;
    PlayerSlots timers;
    uint32_t splitBar;
    // Layers.
    uint32_t introSingle;
    uint32_t introBattle;
    uint32_t promptIn;
    uint32_t promptLoop;
    uint32_t promptOut;
    uint32_t clockLayer;
    uint32_t timerLayer;
    uint32_t splitBarLayer;
    uint32_t set;
    SlotEnd setMode;
    uint32_t gun;
    uint32_t foul;      // single mode's
    PlayerLayers fouls; // battle's, by the fouler
    uint32_t resultIn;
    uint32_t resultInBattle;
    uint32_t resultShow;
    uint32_t resultShowBattle;
    uint32_t resultOut;
    uint32_t resultOutBattle;
    uint32_t recordIn;
    uint32_t recordShow;
    SlotEnd recordShowMode;
    uint32_t recordOut;
    SlotEnd recordOutMode;
    uint32_t placeMarkLayer;
    SlotEnd placeMarkMode;
    uint32_t winSingle;
    uint32_t loseSingle;
    uint32_t winP1;
    uint32_t winP2;
    uint32_t draw;
    // At the race's end the live times are left undrawn (else drawn hidden).
    bool timesUndrawnAtEnd;
};

// The caption the race ends on.
enum class RaceOutcome { WinSingle, LoseSingle, WinPlayer1, WinPlayer2, Draw };
