// CVaultDirector: the pole vault chapter (event 6). One human against three drawn rivals
// (single mode) or two humans on a split screen (battle mode) each make two vaults; the
// event's value is the sum of the two heights the vaulters compute (CVaultPlayer). The
// director owns the state machine from the introduction to the ticket (CVaultDirector_states
// .cpp), the standings and the record check, the stored result, the planar shadow and the
// stadium's effects; the display belongs to CVaultHud, the views to CVaultCamera. The
// vaulters report what happens in their vaults (CVaultPlayer::Listener); the director alone
// tells the display what to show.
//
// Failure policy: nothing waits for ever. A layout element that could not be made counts as
// ended and every operation on it does nothing; a camera path that did not load counts as
// ended; states without a time-out wait only on such elements or on the vaulters, whose clip
// clock runs without a loaded clip. Every draw comes from the game's generator, which a
// recording sets, so that a replay gives the same vault. Main thread only.
#pragma once

#include "dorvanex/event/CGameDirector.h"
#include "dorvanex/event/EventButtons.h"
#include "dorvanex/event/EventStateMachine.h"
#include "dorvanex/events/track/polevault/CVaultHud.h"
#include "dorvanex/events/track/polevault/CVaultPlayer.h"
#include "dorvanex/events/track/polevault/VaultRules.h"
#include "dorvanex/play/CGameWork.h"

#include <cstdint>
#include <memory>

class CVaultCamera;
struct VaultResult;

class CVaultDirector : public CGameDirector, private CVaultPlayer::Listener {
public:
    // The event's heads-up (made with the director, never null).
    CVaultHud* getHud() const { return hudAs<CVaultHud>(); }
    using State = vault::DirectorState;

    CVaultDirector();
    ~CVaultDirector() override;

    bool create() override;
    bool createObjects() override;
    bool onLoad() override;
    bool onLoadEnd() override;
    bool isObjectsLoaded() override;
    bool startObjects() override;
    void onStarted() override;
    void onFrameStart(float dt) override;
    void updateGame(float dt) override;
    void beginRenderPlayer1() override;
    void endRenderPlayer1() override;
    void beginRenderPlayer2() override;
    void endRenderPlayer2() override;
    void resetEventCamera() override;
    void release() override;

    State getState() const { return m_state.get(); }
    // The state machine: its names (logged and stored) and its time (ms) in the state.
    const EventStateMachine<State>& getStates() const { return m_state; }
    const char16_t* getStateName() const override { return m_state.name(); }
    float getStateTime() const { return m_state.time(); }
    int32_t getAttempt() const { return m_attempt; }
    bool isWon() const { return m_won; }
    bool isDraw() const { return m_draw; }
    int32_t getPlace() const { return m_place; }
    bool isNewRecord() const { return m_newRecord; }
    bool isWaiting(uint32_t side) const {
        ZQ_ASSERT(side < 2, "side out of range");
        return m_waiting[side];
    }
    int32_t getRivalCharacter(uint32_t i) const {
        ZQ_ASSERT(i < 3, "rival out of range");
        return m_rivalCharacter[i];
    }
    float getRivalHeight(uint32_t i, uint32_t vault) const;
    const vault::Standing& getStanding(uint32_t row) const;
    CVaultPlayer* getVaulter(uint32_t i) const;
    uint32_t getNrVaulters() const;
    float getShadowHeight(uint32_t side) const;
    // Whether the winner effect or the fire bursts were started in the end animation.
    bool playedWinnerEffect() const { return m_winnerEffect; }
    bool playedFire() const { return m_fireKinds[0] >= 0; }
    int32_t getFireKind(uint32_t i) const {
        ZQ_ASSERT(i < 2, "fire out of range");
        return m_fireKinds[i];
    }
    // Test hook: the screen never reports faded out.
    void holdFadeForTest(bool held) { m_fadeHeld = held; }

private:
    // What the vaulters report.
    void onSet(uint32_t side) override;
    void onTopSpeed(uint32_t side) override;
    void onSpeedDropped(uint32_t side) override;
    void onPlantWindow(uint32_t side) override;
    void onPlanted(uint32_t side) override;
    void onSwingStarted(uint32_t side) override;
    void onPlantFailed(uint32_t side) override;
    void onLanding(uint32_t side) override;
    // Shows or hides a vaulter's speed prompt, remembering which.
    void setSpeedPrompt(uint32_t side, bool shown);
    void onSpeed(uint32_t side, float gauge) override;
    void onRaised(uint32_t side, bool raised) override;
    void onSequence(uint32_t side, const int32_t* pattern, int32_t needed) override;
    void onMark(uint32_t side, int32_t index, vault::Mark mark) override;
    void onTimeLeft(uint32_t side, float fractionLeft) override;
    void onPhaseClosed(uint32_t side) override;

    void enterState(State state);
    void updateSceneIntroduction();
    void updateHowToPlay();
    void updateIntroduction();
    void updateCloseUp();
    void updateStart();
    void updateInGame(float dt);
    void updateResult();
    void updateTurn();
    void updateEndAnime();
    void updateEndLayout();
    void updateTicket();
    // A single-mode winner keeps the ticket (the base's rule); known from END_AEP on.
    bool keepsTicket() const { return !isBattle() && m_won; }
    // The music stopped and the panels put away, then the hand-over.
    void finish();
    void putAway();
    void computeStandings();
    float makeRivalHeight(int32_t character);
    void storeResult();
    void enterEndAnime();
    // The heads-up's view each frame; the result panel's figures after a vault; the name
    // plates over the vaulters' heads.
    void updateHudView() override;
    VaultResult makeResult() const;
    void placeNamePlates();

    // The scene's shadow and effects.
    void placeVaulters();
    void updateEmitters(float dt);
    void playWinnerEffects();
    void applyShadow(float height);
    void renderOnlySide(uint32_t side, bool begin);

    // Each vaulter's speed prompt is shown.
    bool m_speedPrompt[vault::NR_SIDES] = {};
    std::unique_ptr<CVaultCamera> m_camera;
    EventStateMachine<State> m_state;
    float m_emitterTime = 0.0f;
    int32_t m_attempt = 0;
    // The introduction's banner has gone and the screen fades out.
    bool m_introductionFading = false;
    // The vaulters took their pose after the vault's banner.
    bool m_posed = false;
    // The result panel's hold is over (its leaving sound played).
    bool m_resultLeaving = false;
    bool m_won = false;
    int32_t m_place = 4;
    bool m_draw = false;
    bool m_waiting[vault::NR_SIDES] = {};
    float m_waitTime = 0.0f;
    bool m_newRecord = false;
    int32_t m_rivalCharacter[vault::NR_RIVALS] = {CGameWork::NO_CHARACTER, CGameWork::NO_CHARACTER,
                                                  CGameWork::NO_CHARACTER};
    float m_rivalHeight[vault::NR_RIVALS][vault::NR_VAULTS] = {};
    vault::Standing m_standings[vault::NR_ROWS];
    bool m_emitterOn[6] = {true, true, false, false, false, false};
    bool m_raisedShadow[vault::NR_SIDES] = {};
    float m_shadowHeight = vault::SHADOW_LOW;
    bool m_winnerEffect = false;
    int32_t m_fireKinds[2] = {-1, -1};
    bool m_fadeHeld = false;
};
