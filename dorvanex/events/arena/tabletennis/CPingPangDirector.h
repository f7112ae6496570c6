// CPingPangDirector: the table tennis event (event 8): one game to five points between player 1
// and the computer (single mode) or player 2 (battle mode): the split introduction, the round
// call, the rallies (serve, toss, lane moves, returns timed to the incoming ball, the
// computer's shot table), the points, and the win and lose poses, the result layer, the ticket
// and the stored result. Owns the table tennis stage, the two athletes, the ball (its key
// item) and the heads-up (the event's layouts and the event panel), and alone tells the
// heads-up what to show; the arena base reads the buttons once a frame and the rally reads
// them from there. Its states run on an EventStateMachine (names and limits in PingPangConstants.h,
// entry actions and handlers in CPingPangDirector_states.cpp). Ends with its finished flag and the
// event select named; main thread only.
#pragma once

#include "dorvanex/event/EventStateMachine.h"
#include "dorvanex/events/arena/common/CArenaDirector.h"
#include "dorvanex/events/arena/common/CColorTrack.h"
#include "dorvanex/events/arena/tabletennis/CPingPangHud.h"
#include "dorvanex/events/arena/tabletennis/CPingPangPlayer.h"
#include "dorvanex/events/arena/tabletennis/PingPangConstants.h"
#include "dorvanex/events/arena/tabletennis/PingPangFlight.h"
#include "zq/zq.h"

#include <cstdint>
#include <memory>

class PP_Ball;

class CPingPangDirector : public CArenaDirector,
                          public CPingPangFlightHost,
                          public CColorTrackOwner {
public:
    // The event's heads-up (made with the director, never null).
    CPingPangHud* getHud() const { return hudAs<CPingPangHud>(); }
    using State = pingpang::DirectorState;

    CPingPangDirector();
    ~CPingPangDirector() override;

    bool createObjects() override;
    bool isObjectsLoaded() override;
    void onStarted() override;
    void updateGame(float dt) override;
    void updateObjects(float dt) override;
    void resetEventCamera() override;
    void beginRenderPlayer1() override;
    void beginRenderPlayer2() override;
    void release() override;

    // The flight's questions and reports, and the trail's colour.
    int32_t getRallyPhase() const override { return m_rallyPhase; }
    bool touchesAthlete(uint32_t side, const ZqVector3& point) const override;
    uint32_t random() override;
    void onFloorBounce(const ZqVector3& at) override;
    void onTableBounce(const ZqVector3& at) override;
    int32_t getTrackShotType() const override { return m_rallyPhase; }

    State getState() const { return m_state.get(); }
    // The state machine, for its names.
    const EventStateMachine<State>& getStates() const { return m_state; }
    const char16_t* getStateName() const override { return m_state.name(); }
    CPingPangPlayer* getAthlete(uint32_t i) const;
    PP_Ball* getBall() const { return m_pBall; }
    // Points of player 0 or 1 in the current game.
    int32_t getPoints(uint32_t player) const;
    // The heads-up (the score's and the time's places for tests); made with the director.
    float getPlayTimeMs() const { return m_playMs; }
    int32_t getDifficulty() const { return m_difficulty; }
    int32_t getOpponentCharacter() const override { return m_characters[1]; }
    // 1 when player 2 won the game (player 1's points at most player 2's).
    uint8_t getGameWinner() const { return m_gameWinner; }
    int32_t getRally() const { return m_rally; }
    uint32_t getSideToPlay() const { return m_side; }

private:
    struct Slide {
        bool active = false;
        float elapsed = 0.0f;
        ZqVector3 from{0.0f, 0.0f, 0.0f};
        ZqVector3 to{0.0f, 0.0f, 0.0f};
        // The athlete's state to take up again when the slide ends.
        CPingPangPlayer::State state = CPingPangPlayer::State::STAND;
    };

    // Player 1's alpha for the view about to be drawn (true: its own view).
    void seePlayer1Through(bool ownView);
    void playCameras();
    float timeScaleBase() const;
    bool isComputer(uint32_t player) const;

    // The entry actions, the switch over the state and one handler per state
    // (CPingPangDirector_states.cpp).
    void enterState(State state);
    void updateState(float dt);
    void updateOut();
    void updateInit();
    void updateIntroStart();
    void updateIntro();
    void updateRoundCall();
    void updateRoundCallWaiting();
    void updateStartWaiting();
    void updateMain(float dt);
    void updateGameEnd();
    void updateToResult();
    void updateWinLoseSetup();
    void updateWinLoseFadeWaiting();
    void updateWinLoseAnm();
    void updateResultLayer();
    void updateReturn();
    void enterResultStage();
    void playWinnerCheer();
    // Player 1 won the game (single mode reads its copy of the winner).
    bool player1Won() const;

    // The rally (CPingPangDirector_rally.cpp).
    void serveStep();
    void tossStep();
    void returnStep(uint32_t player);
    void computerDecides(bool& press);
    void hitWindow(CPingPangPlayer& player, int32_t stroke);
    void contact(CPingPangPlayer& player, int32_t type);
    void pointStep();
    void laneMoves();
    void startSlide(uint32_t player, int32_t lane);
    void movePlayers(float dt);
    void placeForServe();
    void storeResults() const;

    PP_Ball* m_pBall = nullptr;
    int32_t m_rallyPhase = 0;
    int32_t m_plannedShot = pingpang::SHOT_NONE;
    // The computer's drawn shot, kept from frame to frame until used (-1: none).
    int32_t m_drawnShot = -1;
    float m_flashMs = 0.0f;
    // The timer runs in milliseconds, advanced by the base.
    EventStateMachine<State> m_state;
    int32_t m_difficulty = 1;
    int32_t m_characters[2] = {};
    float m_playMs = 0.0f;
    uint8_t m_gameCounter = 255;
    uint8_t m_gameIndex = 255;
    int32_t m_rally = 0;
    uint32_t m_side = 0;
    uint32_t m_nextServer = 0;
    uint8_t m_scores[2][pingpang::NR_GAMES][pingpang::RALLIES_PER_GAME] = {};
    bool m_outShot = false;
    uint32_t m_pointWinner = 0;
    uint8_t m_gameWinner = 0;
    uint8_t m_gameWinnerCopy = 0;
    bool m_windowTested = false;
    // Serve and point steps: their first frame has run; the stroke's quality was taken.
    bool m_serveBegun = false;
    bool m_pointBegun = false;
    bool m_qualityTaken = false;
    bool m_computerPress = false;
    Slide m_slides[2];
};
