// The sprint races' shared states: the introduction, its camera and fade, the marks, the set,
// the result board and the ticket, and the entry actions of the states they lead to and of the
// run. Each handler runs from the race's switch once a frame; a state entered in a handler runs
// from the next frame. A state that lasts one frame (the introduction, the marks, the set, the
// end, and the 100 m's gun) only names the state that follows, whose entry action
// (enterRacePhase, from the race's enterState) acts.
#include "dorvanex/core/render/CGameFade.h"
#include "dorvanex/event/EventSound.h"
#include "dorvanex/events/track/common/CRaceDirector.h"
#include "dorvanex/events/track/common/CTrackHud.h"
#include "dorvanex/events/track/common/RaceConstants.h"

using namespace track_race;

void CRaceDirector::updateState(const float dt) {
    if (const std::optional<RaceStep> step = raceStep()) {
        updateRaceStep(*step, dt);
    } else {
        updateOwnState(dt);
    }
}

void CRaceDirector::updateRaceStep(const RaceStep step, const float dt) {
    switch (step) {
    case RaceStep::Introduction:
        updateIntroduction();
        break;
    case RaceStep::IntroductionCamera:
        updateIntroductionCamera(dt);
        break;
    case RaceStep::Fade:
        updateFade();
        break;
    case RaceStep::Marks:
        updateMarks();
        break;
    case RaceStep::Set:
        updateSet();
        break;
    case RaceStep::End:
        updateEnd();
        break;
    case RaceStep::BoardIn:
        updateBoardIn();
        break;
    case RaceStep::Ticket:
        updateTicket();
        break;
    }
}

void CRaceDirector::enterRacePhase(const RacePhase phase) {
    switch (phase) {
    case RacePhase::IntroductionCamera:
        m_raceClock = 0.0f;
        placeRunnersForIntroduction();
        EventSound::playSe(common_sound::BACKGROUND_CHEER);
        setLamps(RaceLamps::MiddleOn);
        shiftRunners(INTRO_SHIFT);
        getHud()->showIntroduction();
        onIntroduction();
        break;
    case RacePhase::MarksWaiting:
        getHud()->showTimes();
        onMarks();
        break;
    case RacePhase::Set:
        getHud()->showSet();
        EventSound::playSe(m_race.seReady);
        setLamps(m_race.setLamps);
        onSet();
        break;
    case RacePhase::Run:
        fireGun();
        break;
    case RacePhase::EndWaiting:
        enterEndWaiting();
        break;
    case RacePhase::Fade:
    case RacePhase::Marks:
    case RacePhase::Board:
        // Entered by waits that act as they end.
        break;
    }
}

void CRaceDirector::updateIntroduction() {
    raceTo(RacePhase::IntroductionCamera);
}

void CRaceDirector::updateIntroductionCamera(const float dt) {
    if (anyPressed()) {
        EventSound::playSe(common_sound::CURSOR_OK);
    } else {
        updateIntroductionHold(dt);
        if (!isIntroductionEnded()) {
            return;
        }
    }
    getHud()->hideIntroductionPrompt();
    onIntroductionOver();
    raceTo(RacePhase::Fade);
}

void CRaceDirector::updateFade() {
    onFading();
    if (!CGameFade::isFadedOut()) {
        return;
    }
    CGameFade::startFadeIn(FADE_MS);
    raceTo(RacePhase::Marks);
    shiftRunners(-INTRO_SHIFT);
    getHud()->showRacePanel(showsPanelExtra());
    getHud()->startClocks();
    EventSound::stopSeAll(SE_FADE_INTRO_MS);
    EventSound::playSe(common_sound::BACKGROUND_CHEER_SMALL);
    onFadedIn();
}

void CRaceDirector::updateMarks() {
    raceTo(RacePhase::MarksWaiting);
}

void CRaceDirector::updateSet() {
    raceTo(RacePhase::Set);
}

void CRaceDirector::updateEnd() {
    raceTo(RacePhase::EndWaiting);
}

// The race is over: the board comes in with its rows, the music goes.
void CRaceDirector::enterEndWaiting() {
    onRaceEnd();
    getHud()->hideClocks();
    getHud()->hideTimes();
    EventSound::stopBgm(BGM_FADE_END_MS);
    getHud()->showResult({!isBattle() && showsRecord(), boardHoldMs()});
    if (isBattle()) {
        EventSound::playSe(common_sound::FADE_IN_RESULT_MULTI);
    } else {
        EventSound::playSe(common_sound::FADE_IN_RESULT);
        if (showsRecord()) {
            EventSound::playSe(common_sound::NEW_RECORD);
        }
    }
    showResultRows();
    setLamps(RaceLamps::MiddleOn);
}

void CRaceDirector::updateBoardIn() {
    if (!getHud()->isResultEntranceEnded()) {
        return;
    }
    raceTo(RacePhase::Board);
}

bool CRaceDirector::isBoardEnded(const float time) const {
    return time >= boardHoldMs() || anyPressed();
}

void CRaceDirector::acknowledgeBoardSkip() {
    if (anyPressed()) {
        EventSound::playSe(common_sound::CURSOR_OK);
        getHud()->skipResult();
    }
}

void CRaceDirector::takeBoardAway() {
    EventSound::playSe(common_sound::FADE_OUT_RESULT);
}

void CRaceDirector::updateTicket() {
    if (!getHud()->isCaptionEnded()) {
        return;
    }
    // The base takes the ticket once; the frames after only wait for its move.
    if (startTicketMove(!losesTicket())) {
        EventSound::playSe(isBattle() ? common_sound::DELETE_TICKET_MULTI
                                      : common_sound::DELETE_TICKET);
    }
    handOverOnceMoved([] { EventSound::stopSeAll(SE_FADE_END_MS); });
}
