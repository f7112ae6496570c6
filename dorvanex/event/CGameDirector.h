// CGameDirector: the whole frame of an event, over which each event director fills the hooks
// (its state machine in updateGame, its set-up in onCreate, onLoad, onStart and their
// siblings). It owns the athletes, the key items and the scene, drives them through the chapter
// phases, renders one view or two (split screen), and once the event sets its finished flag
// decides the next chapter and the ranking entry once and hands over.
//
// Failure policy: a director never waits for ever. The chapter's load limit (CSequence) bounds
// phases 1 to 3; an object that refuses its start step once the per-chapter bank is complete
// can never succeed, so the director ends at once through the manager's recovery (operator
// error row 10 with the first manifest index the bank failed, else the chapter number, then the
// self-check chapter). A null scene fails create the same way. Demo play without a usable
// recording finishes right after start. A director deleted without release still stops the
// replays it armed and gives the generator back; release is idempotent, and the log row and the
// play-recorder result are written only for an event that started. Main thread only.
//
// The chapter phases and the hooks each calls, in order (the base's own work in brackets):
//
//   phase          CSequence calls      hooks, in this order                     answer
//   1 create       create, once         createObjects [each key item's first     false removes
//                                       step (its requests), then the scene set  the chapter
//                                       and ready], onCreate [the heads-up's
//                                       load(), then the split views]
//   1 load         load, each frame     isObjectsLoaded [every athlete and the   true: phase 2
//                  until true           scene request] [the heads-up's
//                                       isLoaded()], onLoad, onLoadEnd
//   2 wait         isLoadFinished       [bank step; MIN_LOAD_MS outside demo]    true: phase 3
//   3 start        start, each frame    [the heads-up's start(), once], onStart, false from
//                  until true           startObjects [athletes load, key items   startObjects
//                                       set up and start, the scene builds],     ends the event
//                                       onStarted [then the replays]
//   4 run          update, each frame   [the state timer advanced],              after the
//                                       onFrameStart, [the buttons read],        finish: the
//                                       updateGame, [the shared fireworks        next chapter
//                                       stepped], then unless paused:            (below)
//                                       updateLogic, updateObjects, [the
//                                       heads-up's update()], onUpdate
//                  render, each frame   renderSingle or renderSplit (with
//                                       begin/endRenderPlayer1/2 around each
//                                       half, drawObjects inside), [the
//                                       heads-up's draw()], onRender
//   end            release, once        [the heads-up's release(), log, play
//                                       record, objects, cameras, bank]
//
// The one way every event is built on it:
// - Its constructor makes its heads-up (over CHudBase) with makeHud, which hands it to the base;
//   the base holds it alone, and the event reads it through its typed getHud() (hudAs); the
//   base drives the heads-up's life from the phases above. A load() or start() that answers false
//   is logged with the event number and the event runs without the heads-up's layers (it is not
//   waited for, and still stepped and drawn). The heads-up is stepped after the objects, so a
//   state reads what it played up to the frame before. What the heads-up draws of the frame
//   (a clock, gauges, scores) the event hands it in updateHudView, which the base calls right
//   before each update() and draw() of the heads-up; the heads-up never reads the director.
// - getButtons(): both players' buttons of the frame, read once by the base right before
//   updateGame; no event reads a button by itself.
// - runStateTimer(machine) from the constructor: the base advances the state's time once a
//   frame, first thing (before onFrameStart and updateGame), in ms, paused or not, and every
//   athlete's (CEventPlayer) with it; a state's handler reads the time of the frame it runs in,
//   and asks the machine for the state's first frame (isFirstFrame). A state that counts no time
//   simply never reads it; a state's time limit is acted on by its own handler in updateGame.
// - The button lamps (setButtonLamp, setPlayerLamps, setLampsInPlay, setButtonLamps,
//   buttonLampsOff), the ticket rule (takesTicket), the results (storeSingleResult,
//   storeBattleResult).
// - The ticket: taken here alone, once per event. takeTicket(kept) takes it when the play takes
//   it; startTicketMove(kept) takes it and starts the heads-up's ticket move (the event plays its
//   own sound when it did); isTicketMoveEnded() says when it has gone. The heads-up only animates.
// - The hand-over: handOver() asks for the event select and finishes the event;
//   handOverOnceMoved(before) does so once the ticket move is done, after the event's own steps
//   (its fades, its panels put away). The next chapter is then decided once, here alone
//   (decideSuccessor): battle mode without tickets continues, all events played go to the
//   totals, no tickets left continue, else the event select; the attract demo's chapter decides
//   for itself.
//
// An event normally fills: its constructor (heads-up, state timer), createObjects (makes its
// scene, athletes and key items, then calls the base's), onLoad and onLoadEnd (its own rows and
// sounds requested), onStart (what it shows first, markers), onStarted (first camera and state),
// updateGame (its state switch, then the base's), onUpdate (its cameras and effects), release
// (its own parts, then the base's). isObjectsLoaded and startObjects are extended, calling the
// base's, where an event has more to request or place; onRender for what it draws over the
// heads-up; the render pairs where its halves need their own camera.
#pragma once

#include "dorvanex/event/CDirector.h"
#include "dorvanex/event/CHudBase.h"
#include "dorvanex/event/EventButtons.h"
#include "dorvanex/event/EventStateMachine.h"
#include "dorvanex/flow/ChapterId.h"
#include "zq/zq.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class CGameDirector : public CDirector {
public:
    // An event director stays in phase 2 at least this long after construction (outside demo).
    static constexpr uint32_t MIN_LOAD_MS = 5000;
    // The fade-in that start runs when a fade is still up.
    static constexpr uint32_t START_FADE_MS = 100;
    static constexpr uint32_t NR_VIEWS = 2;
    // The chapter every event names when it names none.
    static constexpr int32_t DEFAULT_SUCCESSOR = chapterNumber(ChapterId::SELECT_GAME);

    explicit CGameDirector(uint32_t event);
    ~CGameDirector() override;

    bool create() override;
    bool load() override;
    bool isLoadFinished() override;
    bool start() override;
    bool update(float dt) override;
    void render(float dt) override;
    void release() override;

    CPlayerBase* getPlayer(uint32_t i) const override;
    CKeyItem* getKeyItem(uint32_t i) const override;
    CScene* getScene() const override { return m_pScene.get(); }

    // The per-frame judge; events decide fouls and results here.
    virtual bool updateLogic() { return false; }
    // Runs every athlete's control; event directors dispatch their state here and call it.
    virtual void updateGame(float dt);
    // Puts the event camera back to its standard camera animation; nothing in the base.
    virtual void resetEventCamera() {}
    virtual bool createObjects();
    virtual bool isObjectsLoaded();
    virtual bool startObjects();
    virtual void updateObjects(float dt);
    virtual void drawObjects(float dt);
    virtual void renderSingle(float dt);
    virtual void renderSplit(float dt);
    virtual void beginRenderPlayer1() {}
    virtual void endRenderPlayer1() {}
    virtual void beginRenderPlayer2() {}
    virtual void endRenderPlayer2() {}
    virtual bool onCreate() { return true; }
    virtual bool onLoad() { return true; }
    virtual bool onStart() { return true; }
    // The frame's first work, right after the state timer is advanced and before the buttons and
    // updateGame. Finishing the event here ends the frame.
    virtual void onFrameStart(float) {}
    virtual void onUpdate(float) {}
    virtual void onRender(float) {}
    virtual bool onLoadEnd() { return true; }
    virtual void onStarted() {}

    // Both players' buttons of this frame, read by the base once a frame right before
    // updateGame: every state and athlete of the frame sees the same presses.
    const EventButtons& getButtons() const { return m_buttons; }
    // Any button of the playing players (player 1, and player 2 in battle) went on this frame.
    bool anyPressed() const;

    // The name of the state the event is in (its state table's), for logs and traces.
    virtual const char16_t* getStateName() const { return u""; }

    bool isBattle() const { return m_battle; }
    bool isFinished() const { return m_finished; }
    void setFinished(const bool finished) { m_finished = finished; }
    bool isSplitScreen() const { return m_splitScreen; }
    // The event's heads-up drawing alone (what render does after the views): checks of every
    // frame watch the layouts it draws without drawing the scene.
    void drawHeadsUp() { renderHeadsUp(0.0f); }
    void setSplitScreen(const bool on) { m_splitScreen = on; }
    bool isPaused() const { return m_paused; }
    void setPaused(const bool paused) { m_paused = paused; }
    // View rectangle i (0 or 1; others are ignored) in pixels of the 1024 x 768 screen.
    void setViewport(uint32_t i, float x, float y, float width, float height);
    const ZqVector4& getViewport(uint32_t i) const;
    // Makes camera index of the camera manager's list the main camera; an index beyond the list
    // leaves both the camera and the stored index as they were. -1: none.
    void setCamera(int32_t index);
    int32_t getCamera() const { return m_cameraIndex; }
    // The button lamps. One player's button lamp on or off.
    static void setButtonLamp(uint32_t player, uint32_t button, bool on);
    // One player's three lamps, buttons 0 to 2 in order, each on or off.
    static void setPlayerLamps(uint32_t player, bool left, bool middle, bool right);
    // The same three for each player in play (player 1, and player 2 in battle mode).
    void setLampsInPlay(bool left, bool middle, bool right) const;
    // All six lamps off, both panels, in play or not.
    static void buttonLampsOff();
    // All six off, then for each player in play its three (all) or its middle one.
    void setButtonLamps(bool all) const;
    // The attract demo plays.
    bool isDemo() const;
    // Whether the play takes a ticket: in battle mode always, in single mode unless the player
    // kept it (by winning); never in the attract demo, which plays without tickets.
    bool takesTicket(const bool kept) const { return !isDemo() && (isBattle() || !kept); }
    // The event's result stored for the totals and the ranking. Single mode: the player's value,
    // won (first), its place (0 first; a duel's key, 0 won and 1 lost) and a new record.
    void storeSingleResult(bool won, float value, int32_t place, bool newRecord) const;
    // Battle mode, each player: won (a draw wins both where the event says so) and its value.
    void storeBattleResult(uint32_t player, bool won, float value) const;
    // Player 1's marker (and in battle mode player 2's) from layer value1 (value2) of layout
    // kind, made hidden.
    void startPlayerAction(int32_t kind, int32_t value1, int32_t value2);
    // Deletes every athlete (its effects stopped first), key item and the scene.
    void releaseObjects();

    uint32_t getStartStamp() const { return m_startStamp; }
    // True once start completed.
    bool hasStarted() const { return m_started; }
    uint32_t getNrPlayers() const { return static_cast<uint32_t>(m_players.size()); }
    uint32_t getNrKeyItems() const { return static_cast<uint32_t>(m_keyItems.size()); }

protected:
    // The director takes ownership.
    void addPlayer(std::unique_ptr<CPlayerBase> player);
    void addKeyItem(std::unique_ptr<CKeyItem> item);
    void setScene(std::unique_ptr<CScene> scene);
    // The event's heads-up, made and handed over in the event's constructor (tests and the
    // event's intentions reach it from then on); the base drives its life and holds it alone.
    void setHud(std::unique_ptr<CHudBase> hud);
    // The heads-up as the class the event made (null before setHud): each director's typed
    // getHud() reads it through here.
    template <typename Hud> Hud* hudAs() const { return static_cast<Hud*>(m_pHud.get()); }
    // Which halves of a split screen draw the particle effects of each side (0 player 1's, 1
    // player 2's): side 0 in both halves and side 1 in player 2's (the rule, for events whose
    // halves look at one place from two sides), or each side in its own player's half alone,
    // for an event whose athletes stand on one spot, each half hiding the other.
    enum class SplitEffects { SIDE_0_IN_BOTH, OWN_HALF };
    void setSplitEffects(const SplitEffects effects) { m_splitEffects = effects; }
    // Hands the heads-up what it shows of this frame (its view: a clock, gauges, scores); the
    // base calls it right before each update() and draw() of the heads-up. Nothing in the base.
    virtual void updateHudView() {}
    // The event's state timer, advanced by the base once a frame (paused or not) by the frame's
    // dt, in ms, first thing in the frame: before onFrameStart and updateGame.
    void runStateTimer(EventStateClock& clock) { m_stateClock = &clock; }
    // Makes the event's heads-up from `args` and hands it to the base; returns it.
    template <typename Hud, typename... Args> Hud* makeHud(Args&&... args) {
        auto hud = std::make_unique<Hud>(std::forward<Args>(args)...);
        Hud* const made = hud.get();
        setHud(std::move(hud));
        return made;
    }
    // Deletes every key item (their players released first) and empties the list; an event
    // whose props last one round makes the next round's afterwards.
    void clearKeyItems();
    // The event is over and hands over: the event select is asked for and the event finished.
    // The base then settles the next chapter once (decideSuccessor): the continue screen when
    // the tickets are gone, the total result once every event is played, else the event select.
    void handOver();
    // Takes the ticket when the play takes it (takesTicket: `kept` by a single-mode winner) and
    // it is not taken yet; true when taken now. Without a heads-up there is no ticket to take.
    bool takeTicket(bool kept);
    // Takes the ticket (takeTicket) and starts the heads-up's ticket move; true when it started
    // (the caller plays its sound).
    bool startTicketMove(bool kept);
    // The heads-up's ticket move has ended (at once without a heads-up).
    bool isTicketMoveEnded() const { return !m_pHud || m_pHud->isTicketMoveEnded(); }
    // The ticket was taken this event.
    bool isTicketTaken() const { return m_ticketTaken; }
    // The hand-over once the heads-up's ticket move is done: the event's own steps first
    // (`before`: its fades, its panels put away), then handOver. False while the ticket still
    // moves and once handed over.
    template <typename Before> bool handOverOnceMoved(Before&& before) {
        if (!isTicketMoveEnded() || isFinished()) {
            return false;
        }
        std::forward<Before>(before)();
        handOver();
        return true;
    }
    bool handOverOnceMoved() {
        return handOverOnceMoved([] {});
    }
    // Ends the chapter through the manager's recovery with the bank's first failed manifest
    // index as sub-code (else the chapter number). The director may be gone afterwards.
    void failLoading();

private:
    // The particle effects of one engine: 0 the framework's, 1 the game's own build.
    enum class EffectSide : uint32_t { FRAMEWORK = 0, GAME = 1 };
    void drawEffects(EffectSide side);
    // The heads-up's load and start, each once; a false answer is logged and the event runs
    // without the heads-up's layers (it still steps and draws what it has).
    void loadHud();
    void startHud();
    // What the heads-up's load requested is in (at once without a heads-up or after a failed
    // load: nothing will come).
    bool isHudLoaded() const;
    // onRender with the split screen's views handed to the layouts, so that the calls for
    // both players show in each half.
    void renderHeadsUp(float dt);
    // The heads-up drawn, then the event's onRender.
    void drawHud(float dt);
    void updateEffects(EffectSide side, float dt);
    // The successor and the ranking entry, decided once when the event has finished; the one
    // rule for the next chapter, over what the event asked for.
    void decideSuccessor();
    // The replays of the players' recorders this director armed or started, stopped (the live
    // generator state comes back).
    void stopReplays();

    std::vector<std::unique_ptr<CPlayerBase>> m_players;
    std::vector<std::unique_ptr<CKeyItem>> m_keyItems;
    std::unique_ptr<CScene> m_pScene;
    // Declared after the objects: it goes before them.
    std::unique_ptr<CHudBase> m_pHud;
    SplitEffects m_splitEffects = SplitEffects::SIDE_0_IN_BOTH;
    bool m_hudLoadFailed = false;
    bool m_hudStarted = false;
    bool m_ticketTaken = false;
    EventButtons m_buttons;
    EventStateClock* m_stateClock = nullptr;
    int32_t m_cameraIndex = -1;
    bool m_paused = false;
    bool m_battle = false;
    bool m_splitScreen = false;
    bool m_finished = false;
    ZqVector4 m_viewports[NR_VIEWS] = {};
    uint32_t m_startStamp = 0;

    bool m_started = false;
    bool m_released = false;
    bool m_successorDecided = false;
    int32_t m_successor = -1;
    // Demo play whose recording is missing or refused: nothing would ever be pressed.
    bool m_demoWithoutRecording = false;
    // Which players' recorders this director armed or started.
    bool m_ownsReplay[2] = {};
};
