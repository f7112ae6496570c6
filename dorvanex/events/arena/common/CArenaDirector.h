// CArenaDirector: the base of the five arena directors (boxing, table tennis, fencing, clay
// shooting, weight lifting), over the event base (which reads the buttons, drives the
// heads-up's life, sets the lamps, decides the ticket, starts the ticket move, stores the results
// and hands over once the move is done). It holds what only the arena has: its heads-up's event
// panel (the panel's players), the opponent drawn for single mode, the duel's results and the
// fades before a duel's hand-over, the stage of the setup, the arena's cameras and split views,
// and the effects and the ground shadow put back at release. The events keep their own rules and
// states. Main thread only.
//
// Hooks this base fills, which every arena event uses (an event that extends one calls the
// base's):
//   onLoad          the chapter layout (the banners)
//   onStart         the panel's players (the heads-up started before by the event base)
//   release         the effects and the ground shadow, then the event base
// The stage is a step an event takes, not a hook: an event whose loading is its setup's alone
// (boxing, table tennis) calls requestStage from isObjectsLoaded and startStage from onStarted;
// the others request and make their own cameras and effects there. An event makes its heads-up
// in its constructor with the event base's makeHud (this base reads the panel from it), fills
// createObjects (its athletes, key items and CArenaScene stage), updateGame (its state switch, then
// the base's updateGame) and, where its heads-up draws the frame's values, updateHudView.
#pragma once

#include "dorvanex/event/CGameDirector.h"
#include "dorvanex/event/EventButtons.h"
#include "zq/zq.h"

#include <cstdint>
#include <memory>
#include <span>
#include <utility>

class CEventHud;

class CArenaDirector : public CGameDirector {
public:
    // What the shared steps need of an event; the spans point at the event's constexpr tables.
    struct Setup {
        // Requested into the chapter bank; one animated camera each, in order, at start.
        std::span<const int32_t> cameraAnimations;
        std::span<const int32_t> textures;
        std::span<const int32_t> effects;
        // A layout that is no resident one (the banners), requested with its textures.
        uint32_t chapterLayout = 0;
        // The players' markers: layout row and its layers for player 1 and 2.
        uint32_t markerLayout = 0;
        int32_t markerLayers[2] = {};
        // The ground shadow put back at release.
        ZqVector4 shadowLight{0.0f, 0.0f, 0.0f, 0.0f};
        ZqVector3 shadowPoint{0.0f, 0.0f, 0.0f};
        ZqVector3 up{0.0f, 1.0f, 0.0f};
    };

    CArenaDirector(uint32_t event, const Setup& setup);
    ~CArenaDirector() override;

    bool onLoad() override;
    bool onStart() override;
    void release() override;

    // The split introduction's wait: true when a button skips it (the cursor's sound played)
    // or its time is up.
    bool endsIntroduction(bool timedOut);

    // The event panel; null before the event hands its heads-up over.
    CEventHud* getPanel() const;
    // The character player 2 plays (the computer's in single mode, drawn with the objects);
    // -1 for an event without a rival. The panel's second plate shows its nation.
    virtual int32_t getOpponentCharacter() const { return -1; }

protected:
    // The two halves of the 1024 x 768 screen, player 1's on the left.
    static constexpr ZqVector4 SPLIT_VIEWS[2] = {ZqVector4(0.0f, 0.0f, 512.0f, 768.0f),
                                                 ZqVector4(512.0f, 0.0f, 512.0f, 768.0f)};

    // Makes camera animation `index` the main camera and plays it from the start; an index past
    // the animations only selects the camera.
    void selectCamera(int32_t index);
    // The split views on, each half showing one player.
    void splitViews();
    // The main camera's aspect, and the sub camera's with `sub`.
    static void setCameraAspects(float aspect, bool sub);
    // Camera animation `main` for player 1's half and `sub` for player 2's, both at `aspect`.
    void playSplitCameras(int32_t main, int32_t sub, float aspect);
    // Every athlete active and drawn.
    void showAthletes();
    // Every object of the stage (its models and the crowd) drawn or not; the first intro
    // state hides them while the athletes are placed.
    void setStageShown(bool shown);
    // The split introduction's start: the stage and the athletes shown, each half of the
    // screen with its camera animation.
    void startSplitIntro(int32_t camera1, int32_t camera2, float aspect);
    // The event's results: single mode player 1 with its win flag (the counts too) and key 0
    // for a win, 1 for a loss; battle mode both players with their win flags, counts 0 and key
    // -1.
    void storeDuelResults(float value, const bool (&wins)[2]) const;
    // The music faded at its default and the sounds over seFadeMs: what a duel fades before it
    // hands over (handOverOnceMoved), then puts its slots away and stores its results.
    static void fadeOutSounds(float seFadeMs);
    // The stage of the setup, for an event whose loading is the setup's alone (the others
    // request their own): its camera animations, textures and effects requested into the
    // chapter bank with the common effects; from the event's isObjectsLoaded.
    void requestStage();
    // The setup's animated cameras, one free camera and the players' markers; from the event's
    // onStarted.
    void startStage();
    // Called by release once the effects are stopped, before the objects go; for an event
    // with effects of its own to put back.
    virtual void onEffectsReleased() {}

private:
    const Setup m_setup;
};
