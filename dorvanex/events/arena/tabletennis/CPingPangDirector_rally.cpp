// The rally: the serve and its toss, the strokes timed to the incoming ball, the computer's
// decisions, the lane moves and the points.
#include "dorvanex/event/EventSound.h"
#include "dorvanex/event/PlayerSides.h"
#include "dorvanex/events/arena/tabletennis/CPingPangDirector.h"

#include "dorvanex/core/input/GameRandom.h"
#include "dorvanex/core/render/GameTiming.h"
#include "dorvanex/events/arena/tabletennis/CPingPangHud.h"
#include "dorvanex/events/arena/tabletennis/CPingPangPlayer.h"
#include "dorvanex/events/arena/tabletennis/PP_Ball.h"
#include "dorvanex/events/arena/tabletennis/PingPangConstants.h"
#include "dorvanex/events/arena/tabletennis/PingPangRules.h"
#include "dorvanex/scene/CCharacter.h"

#include <algorithm>
#include <cmath>

using namespace pingpang;

namespace {

using PlayerState = CPingPangPlayer::State;
using Flight = CPingPangFlight;

// The bone the held ball is moved to on every serve frame.
constexpr const char* HAND_BONE = "LeftFinger";

// Where a stroke's effect plays: the centre of the athlete's bounding sphere (his feet
// without a model).
ZqVector3 strokeEffectPoint(const CPingPangPlayer& player) {
    const CCharacter* const model = player.getModel();
    return model != nullptr ? model->getWorldBoundingSphere().getCenter()
                            : player.getModelPosition();
}

// Both ends are inclusive. A smash has its own frame window; every other stroke shares one window.
bool inWindow(const float frame, const int32_t stroke) {
    if (stroke == CPingPangPlayer::ACTION_SMASH) {
        return frame >= SMASH_WINDOW_FIRST && frame <= SMASH_WINDOW_LAST;
    }
    return frame >= STROKE_WINDOW_FIRST && frame <= STROKE_WINDOW_LAST;
}

} // namespace

// Pending slides are cancelled and both athletes are snapped to lane 1. The ball is then held,
// inactive, 100 units above the server.
void CPingPangDirector::placeForServe() {
    for (uint32_t i = 0; i < 2; ++i) {
        if (CPingPangPlayer* const p = getAthlete(i); p != nullptr) {
            m_slides[i] = Slide();
            p->setLane(1);
            p->setModelPosition(lanePoint(i, 1), true);
        }
    }
    m_serveBegun = false;
    if (m_pBall != nullptr) {
        m_pBall->flight().setState(Flight::State::HELD);
        m_pBall->flight().setActive(false);
        m_pBall->setTrailVisible(false);
        m_pBall->setDrawEnable(true);
        if (CPingPangPlayer* const server = getAthlete(m_side); server != nullptr) {
            m_pBall->setPosition(server->getModelPosition() + ZqVector3(0.0f, 100.0f, 0.0f));
        }
    }
}

void CPingPangDirector::updateMain(const float dt) {
    // Play time counts every main-state frame, even with no ball.
    m_playMs += dt;
    if (m_pBall == nullptr) {
        return;
    }
    Flight& f = m_pBall->flight();
    const Flight::State state = f.getState();
    if (isTravelling(state)) {
        // While the ball is tossed, its x position tells whose half it is in; once hit, the sign
        // of its x velocity tells who must play next. A velocity x of 3 gives side 1, while 0 or
        // less gives side 0.
        const float along = state == Flight::State::TOSSED ? f.getPosition().x : f.getVelocity().x;
        m_side = along > 0.0f ? 1 : 0;
    }
    switch (state) {
    case Flight::State::HELD:
        serveStep();
        break;
    case Flight::State::TOSSED:
        tossStep();
        break;
    case Flight::State::SERVED:
    case Flight::State::CROSSING:
    case Flight::State::RETURNED:
        // While the ball is flying toward the table, only its table bounce is handled.
        f.tableBounce(*this);
        break;
    case Flight::State::SERVE_INCOMING:
    case Flight::State::INCOMING:
        returnStep(m_side);
        break;
    case Flight::State::RALLY_OVER:
        // The winner comes from where the ball stopped and whether the last shot was an out shot.
        // RALLY_OVER lasts one frame, and then POINT runs pointStep from a fresh start.
        m_pointWinner = pointWinner(f.getPosition().x, m_outShot);
        f.setState(Flight::State::POINT);
        f.setActive(false);
        m_pointBegun = false;
        break;
    case Flight::State::POINT:
        pointStep();
        break;
    default:
        break;
    }
    // Lanes can be changed only in MAIN and not during a point; movePlayers still runs so that
    // slides already started can finish.
    if (m_state.is(State::MAIN) && f.getState() != Flight::State::POINT) {
        laneMoves();
    }
    movePlayers(dt);
}

void CPingPangDirector::serveStep() {
    CPingPangPlayer* const server = getAthlete(m_side);
    if (server == nullptr) {
        return;
    }
    // Set-up runs on the serve's first frame only. The flag is cleared again when the ball is
    // released and in placeForServe, so every serve gets this set-up.
    if (!m_serveBegun) {
        m_serveBegun = true;
        stopwatchStart();
        m_pBall->resetOrientation();
        m_pBall->setShadowEnable(false);
        m_pBall->flight().setActive(false);
        m_pBall->setTrailVisible(false);
        getHud()->hideServePrompt();
        m_rallyPhase = RALLY_SERVE;
        m_qualityTaken = false;
    }
    if (server->modelAction() == CPingPangPlayer::ACTION_BASE) {
        server->setState(PlayerState::TO_SERVE);
    }
    const uint32_t elapsed = stopwatchElapsed();
    bool press = getButtons().isOn(m_side, BUTTON_MIDDLE) && !isComputer(m_side);
    // A human's press comes from the middle button. The computer never reads buttons; it presses
    // once COMPUTER_SERVE_MS have passed.
    if (isComputer(m_side) && elapsed >= COMPUTER_SERVE_MS) {
        press = true;
    }
    // Each frame the held ball follows the server's hand bone.
    m_pBall->setPosition(server->getBonePosition(HAND_BONE));
    const int32_t action = server->modelAction();
    // The serve prompt appears only in single mode, for a human server, after SERVE_PROMPT_MS in
    // stance.
    if (!isBattle() && !isComputer(m_side) && elapsed >= SERVE_PROMPT_MS &&
        action == CPingPangPlayer::ACTION_STANCE) {
        getHud()->showServePrompt();
    }
    // From stance the toss starts on a press, or on its own after AUTO_SERVE_MS.
    if (action == CPingPangPlayer::ACTION_STANCE && (press || elapsed >= AUTO_SERVE_MS)) {
        getHud()->hideServePrompt();
        server->setState(PlayerState::TOSS);
        return;
    }
    // A toss whose animation is missing lets the ball go at once.
    if (action == CPingPangPlayer::ACTION_TOSS &&
        (server->getAnimationFrame() >= TOSS_RELEASE_FRAME || server->isActionEnded())) {
        m_pBall->setShadowEnable(true);
        // The stopwatch is reset when the ball is let go. Setting the time scale to the plain base
        // here also undoes any speed-up from the last rally.
        stopwatchReset();
        Flight& f = m_pBall->flight();
        f.setActive(true);
        f.setTimeScale(timeScaleBase());
        f.toss();
        m_serveBegun = false;
    }
}

void CPingPangDirector::tossStep() {
    CPingPangPlayer* const server = getAthlete(m_side);
    Flight& f = m_pBall->flight();
    // Nothing happens until the tossed ball is falling.
    if (server == nullptr || !f.isFalling()) {
        return;
    }
    const int32_t action = server->modelAction();
    const float y = f.getPosition().y;
    // When the falling ball drops below STROKE_HEIGHT during the toss, the server starts the serve
    // stroke.
    if (action != CPingPangPlayer::ACTION_BASE && action != CPingPangPlayer::ACTION_STROKE &&
        y < STROKE_HEIGHT && action == CPingPangPlayer::ACTION_TOSS) {
        server->setState(PlayerState::SERVE_STROKE);
    }
    if (y < TABLE_HEIGHT && server->modelAction() == CPingPangPlayer::ACTION_TOSS) {
        // The toss is lost: the ball drops.
        server->setState(PlayerState::STAND);
        return;
    }
    // The serve's quality is read only once, on or after SERVE_READ_FRAME of the stroke.
    if (m_qualityTaken || server->modelAction() != CPingPangPlayer::ACTION_STROKE ||
        server->getAnimationFrame() < SERVE_READ_FRAME) {
        return;
    }
    m_qualityTaken = true;
    const int32_t q = serveQuality(y);
    // A quality of 0 gives no serve. m_qualityTaken stays true, so the stroke cannot be tried
    // again, and the ball drops on.
    if (q == 0) {
        return;
    }
    const int32_t index = serveTargetIndex(server->getLane(), q);
    f.setLane(static_cast<uint8_t>(index));
    const ZqVector3 target = targetPoint(m_side, index, SHOT_LOB);
    m_pBall->setTrailVisible(true);
    EventSound::playSe(SOUNDS[SOUND_TO_RACKET]);
    server->playEffect(EFFECT_HIT, false, strokeEffectPoint(*server));
    // A better serve flies faster: quality q adds SERVE_QUALITY_SCALE × q to the base.
    f.setTimeScale(timeScaleBase() + SERVE_QUALITY_SCALE * static_cast<float>(q));
    f.serve(target);
    // Only after player 1 serves in single mode does the computer slide toward the lane the serve
    // aims at.
    if (!isBattle() && m_side == 0) {
        if (CPingPangPlayer* const cpu = getAthlete(1); cpu != nullptr) {
            startSlide(1, computerLaneAfter(cpu->getLane(), index));
        }
    }
}

void CPingPangDirector::computerDecides(bool& press) {
    const Flight& f = m_pBall->flight();
    const CPingPangPlayer* const cpu = getAthlete(1);
    if (cpu == nullptr || f.getPosition().y <= TABLE_HEIGHT) {
        return;
    }
    // A shot is drawn at most once per incoming ball: only when the computer is not swinging and
    // no shot is planned or drawn.
    if (!cpu->isSwinging() && m_plannedShot == SHOT_NONE && m_drawnShot < 0) {
        m_drawnShot = computerShot(getGameRandom(), f.getLane(), m_difficulty);
    }
    if (m_drawnShot < 0) {
        return;
    }
    const float absX = std::fabs(f.getPosition().x);
    // Once the ball is past TIMING_B or below the table, the drawn shot is turned into a miss.
    if (m_drawnShot != SHOT_MISS && (absX > TIMING_B || f.getPosition().y < TABLE_HEIGHT)) {
        m_drawnShot = SHOT_MISS;
    }
    const int32_t now = timingType(absX, f.getPosition().y, cpu->getLane(), f.getLane());
    // The computer presses when the ball's timing matches the drawn shot, or at once for a miss.
    // The shot then becomes the plan that hitWindow uses.
    if (m_drawnShot == SHOT_MISS || m_drawnShot == now) {
        m_plannedShot = m_drawnShot;
        m_drawnShot = -1;
        press = true;
    }
}

void CPingPangDirector::returnStep(const uint32_t side) {
    CPingPangPlayer* const player = getAthlete(side);
    Flight& f = m_pBall->flight();
    if (player == nullptr) {
        return;
    }
    bool press = getButtons().isOn(side, BUTTON_MIDDLE) && !isComputer(side);
    if (isComputer(side)) {
        computerDecides(press);
    }
    const bool swinging = player->isSwinging();
    // A press counts only while the ball is above the table. A swing already under way can be
    // started again only from RESWING_FRAME on.
    if (press && f.getPosition().y > TABLE_HEIGHT &&
        (!swinging || player->getAnimationFrame() >= RESWING_FRAME)) {
        const int32_t ballLane = f.getLane();
        const int32_t lane = player->getLane();
        int32_t stroke = CPingPangPlayer::ACTION_FOREHAND;
        // With the player in lane 1, a ball in lane 1 or 0 gets a backhand. A ball in lane 2 after
        // a lob gets a smash, and any other ball gets a forehand.
        if (ballLane != NO_LANE && ballLane <= lane) {
            stroke = CPingPangPlayer::ACTION_BACKHAND;
        } else if (ballLane != NO_LANE && m_rallyPhase == SHOT_LOB && ballLane == lane + 1) {
            stroke = CPingPangPlayer::ACTION_SMASH;
        }
        // The same stroke again restarts from its first frame.
        player->restartState(static_cast<PlayerState>(stroke - CPingPangPlayer::ACTION_BASE));
        m_windowTested = false;
    }
    const int32_t action = player->modelAction();
    // The hit window is checked once per swing. Actions from ACTION_SMASH to ACTION_BACKHAND are
    // the strokes.
    if (!m_windowTested && action >= CPingPangPlayer::ACTION_SMASH &&
        action <= CPingPangPlayer::ACTION_BACKHAND &&
        inWindow(player->getAnimationFrame(), action)) {
        m_windowTested = true;
        hitWindow(*player, action);
    }
    if (std::fabs(f.getPosition().x) > TRAIL_HIDE_X) {
        m_pBall->setTrailVisible(false);
    }
}

void CPingPangDirector::hitWindow(CPingPangPlayer& player, const int32_t stroke) {
    const Flight& f = m_pBall->flight();
    const uint32_t side = player.playerIndex();
    int32_t type = SHOT_MISS;
    // The computer's smash lands only if a random draw says so, and its other strokes use the
    // planned shot. A human's smash always lands, and the human's other strokes are graded by
    // timing.
    if (isComputer(side)) {
        type = stroke == CPingPangPlayer::ACTION_SMASH
                   ? (computerSmashLands(getGameRandom(), m_difficulty) ? SHOT_SMASH : SHOT_MISS)
                   : m_plannedShot;
    } else if (stroke == CPingPangPlayer::ACTION_SMASH) {
        type = SHOT_SMASH;
    } else {
        type = timingType(std::fabs(f.getPosition().x), f.getPosition().y, player.getLane(),
                          f.getLane());
    }
    // On a miss, on no shot, or on a ball outside the player's reach, nothing is hit and the ball
    // flies on.
    if (type == SHOT_MISS || type == SHOT_NONE || !laneReaches(player.getLane(), f.getLane())) {
        return;
    }
    contact(player, type);
}

void CPingPangDirector::contact(CPingPangPlayer& player, int32_t type) {
    Flight& f = m_pBall->flight();
    const uint32_t side = player.playerIndex();
    const int32_t ballLane = f.getLane();
    int32_t index = 0;
    // An error shot takes its real type from errorShot and aims at target index 0. The ball's lane
    // is cleared, so no lane follows.
    if (type == SHOT_ERROR) {
        type = errorShot(ballLane, player.getLane());
        f.setLane(NO_LANE);
    } else {
        index = targetIndex(type, ballLane, player.getLane());
        f.setLane(static_cast<uint8_t>(index));
    }
    ZqVector3 p = f.getPosition();
    ZqVector3 target = targetPoint(side, index, type);
    if (type == SHOT_NET) {
        // A net shot raises the contact point to at least NET_SHOT_LIFT before the hit.
        p.y = std::max(p.y, NET_SHOT_LIFT);
        f.setPosition(p);
    } else if (type == SHOT_OUT) {
        // The flag decides the point at RALLY_OVER and is cleared in pointStep. Player 0 aims
        // toward +x; a ball lane of 2 or more picks the +z side, and that side is mirrored for
        // player 1.
        m_outShot = true;
        const float towards = side == 0 ? 1.0f : -1.0f;
        const float zSign = ballLane >= 2 ? 1.0f : -1.0f;
        target = ZqVector3(OUT_SHOT_X * towards, TARGET_HEIGHT, OUT_SHOT_Z * zSign * towards);
    }
    // The target moves along its line from the contact point out to |x| = 265.
    const float dx = target.x - p.x;
    if (dx != 0.0f) {
        // With the contact at x = -100, a target at x = 200 and a push of 265: reach = 365 and dx
        // = 300, so k ≈ 1.22. The target moves to x = 265, and z scales by the same k.
        const float reach = (target.x > 0.0f ? TARGET_PUSH_X : -TARGET_PUSH_X) - p.x;
        const float k = reach / dx;
        target = ZqVector3(p.x + dx * k, target.y, p.z + (target.z - p.z) * k);
    }
    EventSound::playSe(SOUNDS[SOUND_TO_RACKET]);
    player.playEffect(type == SHOT_SMASH ? EFFECT_SMASH : EFFECT_HIT, false,
                      strokeEffectPoint(player));
    // The big cheer plays for every smash except the computer's in single mode.
    if (type == SHOT_SMASH && (isBattle() || !isComputer(side))) {
        EventSound::playSe(common_sound::CHEER_BIG);
    }
    const float base = timeScaleBase();
    // The time scale grows with each return, by a share of the base plus an extra for a smash, so
    // a long rally keeps speeding up until the next serve.
    f.setTimeScale(f.getTimeScale() + RETURN_SCALE_SHARE * base +
                   (type == SHOT_SMASH ? SMASH_EXTRA_SCALE : 0.0f));
    f.hit(target, type);
    m_pBall->setTrailVisible(true);
    if (!isBattle() && !isComputer(side)) {
        if (CPingPangPlayer* const cpu = getAthlete(1); cpu != nullptr) {
            // After a human's hit in single mode, the computer slides toward the ball's new lane,
            // or stays put for an error shot, which has no lane. Its plan is then cleared for the
            // next ball.
            startSlide(1, computerLaneAfter(cpu->getLane(),
                                            f.getLane() == NO_LANE ? cpu->getLane() : f.getLane()));
        }
        m_plannedShot = SHOT_NONE;
    }
    // The shot type becomes the rally phase; the flight host reads it, and returnStep checks it
    // for the lob that allows a smash.
    m_rallyPhase = type;
}

void CPingPangDirector::pointStep() {
    if (!m_pointBegun) {
        m_pointBegun = true;
        // The point is written once, on the step's first frame. The bounds check keeps the write
        // inside m_scores.
        if (m_gameIndex < NR_GAMES && m_rally >= 0 && m_rally < RALLIES_PER_GAME) {
            m_scores[m_pointWinner][m_gameIndex][m_rally] = 1;
        }
        m_outShot = false;
        stopwatchStart();
        return;
    }
    // Nothing more happens until POINT_PAUSE_MS have passed.
    if (stopwatchElapsed() < POINT_PAUSE_MS) {
        return;
    }
    m_plannedShot = SHOT_NONE;
    m_drawnShot = -1;
    // The serve changes hands after every point, whoever won it.
    m_nextServer = otherPlayer(m_nextServer);
    m_side = m_nextServer;
    ++m_rally;
    placeForServe();
    for (uint32_t i = 0; i < 2; ++i) {
        if (CPingPangPlayer* const p = getAthlete(i); p != nullptr) {
            p->setState(PlayerState::STAND);
        }
    }
    // The game ends when a player reaches POINTS_TO_WIN or every rally slot has been used.
    if (getPoints(0) >= POINTS_TO_WIN || getPoints(1) >= POINTS_TO_WIN ||
        m_rally >= RALLIES_PER_GAME) {
        m_state.set(State::GAME_END);
    }
}

void CPingPangDirector::laneMoves() {
    const auto ballState = m_pBall->flight().getState();
    // In single mode only player 1 moves by buttons; the computer moves only through startSlide.
    for (uint32_t i = 0; i < (isBattle() ? 2u : 1u); ++i) {
        CPingPangPlayer* const p = getAthlete(i);
        if (p == nullptr || m_slides[i].active) {
            continue;
        }
        // The server keeps its lane while its toss is in the air.
        if (ballState == Flight::State::TOSSED && i == m_side) {
            continue;
        }
        const int32_t lane = laneAfterPress(p->getLane(), getButtons().isOn(i, BUTTON_UP),
                                            getButtons().isOn(i, BUTTON_DOWN));
        // A lane change starts only if the current action allows moving.
        if (lane != p->getLane() && actionAllowsMove(p->modelAction())) {
            startSlide(i, lane);
        }
    }
}

void CPingPangDirector::startSlide(const uint32_t player, const int32_t lane) {
    CPingPangPlayer* const p = getAthlete(player);
    // A slide to the lane already held is never started.
    if (p == nullptr || lane == p->getLane()) {
        return;
    }
    Slide& s = m_slides[player];
    s.active = true;
    s.elapsed = 0.0f;
    s.from = lanePoint(player, p->getLane());
    s.to = lanePoint(player, lane);
    const PlayerState state = p->getState();
    // A stroke is not taken up again after the move.
    s.state = isStroke(state) ? PlayerState::STAND : state;
    // The lane is set when the slide starts, so lane checks during the slide already see the
    // target lane.
    p->setLane(lane);
    if (state == PlayerState::STAND) {
        // A standing athlete turns to the left move when heading above lane 1 or toward larger z;
        // otherwise it turns to the right move.
        p->setState(lane > 1 || s.to.z > s.from.z ? PlayerState::MOVE_LEFT
                                                  : PlayerState::MOVE_RIGHT);
    }
}

void CPingPangDirector::movePlayers(const float dt) {
    for (uint32_t i = 0; i < 2; ++i) {
        CPingPangPlayer* const p = getAthlete(i);
        if (p == nullptr) {
            continue;
        }
        Slide& s = m_slides[i];
        if (!s.active) {
            // An athlete that is not sliding is snapped to its lane point every frame.
            p->setModelPosition(lanePoint(i, p->getLane()), true);
            continue;
        }
        s.elapsed += dt;
        // t runs from 0 to 1 over LANE_SLIDE_MS and is then clamped; half of LANE_SLIDE_MS puts
        // the athlete midway.
        const float t = std::min(s.elapsed / LANE_SLIDE_MS, 1.0f);
        p->setModelPosition(s.from + (s.to - s.from) * t, true);
        if (t >= 1.0f) {
            s.active = false;
            // The saved state comes back only if the athlete is still in a move state, so a stroke
            // started during the slide is kept.
            if (p->getState() == PlayerState::MOVE_LEFT ||
                p->getState() == PlayerState::MOVE_RIGHT) {
                p->setState(s.state);
            }
        }
    }
}
