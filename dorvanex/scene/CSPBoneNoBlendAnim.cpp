/*
 * Plays skeletal animations one at a time through a single framework player, created by load
 * (animation); until then, ChangeAnm and addAnimation answer -1 and most other calls do nothing.
 * m_entries is a queue: its front is what plays, ChangeAnm replaces the whole queue, and
 * addAnimation appends an entry that starts only when the one before it ends without looping. Each
 * update scales dt by the speed factor and tests whether that step crosses the animation's end. It
 * records _Anim_Inf at that end, moves the queue on, then runs the frame events. Frame events fire
 * once per play of their animation and re-arm when the animation changes or a looping one wraps.
 */
#include "dorvanex/scene/CSPBoneNoBlendAnim.h"

#include "dorvanex/core/opdata/ErrorLog.h"
#include "zq/zq.h"

#include <algorithm>
#include <cmath>

namespace {

// The retired forms once stopped the program with a modal box; an unattended cabinet cannot
// answer one, so the note goes to the error log.
constexpr const char* RETIRED_CAPTION = "错误提示!";
constexpr const char* RETIRED_TEXT = "这种调用方式不再支持";
constexpr const char* USE_CHANGE_ANM =
    "使用ChangeAnm(const ZqGlAnimation* pAnim,int anmFileID = 0,u8 lm = 1,float time = 0)";
constexpr const char* USE_ANIM_INF = "使用const _Anim_Inf& GetCurrAnmInf()";
// What the box's OK button answered.
constexpr int32_t MESSAGE_BOX_OK = 1;

// The caption and text are joined by a space, with the suggested replacement on its own line.
void noteRetired(const char* const use) {
    writeErrorLog(std::string(RETIRED_CAPTION) + " " + RETIRED_TEXT + "\n" + use);
}

const ZqGlKeyFrame* keyFrameOf(const ZqGlAnimation* const animation) {
    return animation != nullptr ? animation->getKeyFrame() : nullptr;
}

} // namespace

CSPBoneNoBlendAnim::CSPBoneNoBlendAnim(const int32_t modelId)
    : CSPModel(GROUP_CHARACTER), CSPModelAnm(modelId) {}

// Each event's release runs before the player is given back, and only for events that have one.
CSPBoneNoBlendAnim::~CSPBoneNoBlendAnim() {
    for (const FrameEvent& e : m_events) {
        if (e.release != nullptr) {
            e.release(e.object);
        }
    }
    releasePlayer();
}

int32_t CSPBoneNoBlendAnim::ChangeAnm(const int32_t /*animationId*/) {
    noteRetired(USE_CHANGE_ANM);
    // Callers that compared the answer with the box's OK value still see the same value.
    return MESSAGE_BOX_OK;
}

int32_t CSPBoneNoBlendAnim::getCurrentAnimationId() const {
    noteRetired(USE_ANIM_INF);
    return 0;
}

void CSPBoneNoBlendAnim::setLoop(const uint8_t mode) {
    // Without a player, m_loop is left as it was as well.
    if (m_pPlayer == nullptr) {
        return;
    }
    m_loop = mode;
    m_pPlayer->setLoopMode(mode);
    if (!m_entries.empty()) {
        // Keeps the front entry's mode in step, so the entry that is playing reports the mode
        // actually set.
        m_entries.front().loopMode = mode;
    }
}

bool CSPBoneNoBlendAnim::isLoop() const {
    // Only mode 1 counts as looping here; the base class counts any non-zero m_loop.
    return m_pPlayer != nullptr && m_pPlayer->getLoopMode() == 1;
}

void CSPBoneNoBlendAnim::releasePlayer() {
    if (m_pPlayer != nullptr) {
        m_pPlayer->release();
        m_pPlayer = nullptr;
    }
}

bool CSPBoneNoBlendAnim::load(const int32_t /*modelId*/) {
    return false;
}

bool CSPBoneNoBlendAnim::fits(const ZqGlAnimation* const animation) const {
    return animation != nullptr && m_pModel != nullptr && m_pModel->testAnimation(animation) &&
           keyFrameOf(animation) != nullptr;
}

bool CSPBoneNoBlendAnim::load(ZqGlAnimation* const animation) {
    // The base load must come first: fits tests the animation against m_pModel, which that load
    // sets.
    if (!CSPModel::load(m_modelId) || !fits(animation)) {
        return false;
    }
    // A second load replaces the old player instead of keeping two.
    releasePlayer();
    m_pPlayer = ZqGlAnimationPlayer::create(animation, 0.0f);
    if (m_pPlayer == nullptr) {
        return false;
    }
    // This first entry has serial 0 and does not advance m_serial, so the first ChangeAnm or
    // addAnimation after load answers 1.
    m_entries.assign(1, Entry{animation, 0.0f, 1, 0, 0, KEEP_SPEED});
    m_pPlayer->setBoneScaleEnable(true);
    m_pPlayer->setTime(0.0f);
    setLoop(1);
    m_blockLoopMode = 1;
    m_ended = false;
    return true;
}

void CSPBoneNoBlendAnim::startEntry(const Entry& e) {
    // The animation is set at time 0 and then moved to the entry's start time. A speed other than
    // KEEP_SPEED (-1) stays in force for later entries that keep the speed.
    m_pPlayer->setAnimation(e.animation, 0.0f);
    setLoop(e.loopMode);
    m_pPlayer->setTime(e.startTime);
    if (e.speed != KEEP_SPEED) {
        m_speedFactor = e.speed;
    }
    m_blockLoopMode = e.loopMode;
}

int32_t CSPBoneNoBlendAnim::ChangeAnm(ZqGlAnimation* const animation, const int32_t anmFileID,
                                      const uint8_t lm, const float speed, const float time) {
    if (m_pPlayer == nullptr || !fits(animation)) {
        return -1;
    }
    m_entries.clear();
    // The serial is incremented before use, and the unsigned counter is answered as int32_t.
    const Entry e{animation, time, lm, anmFileID, ++m_serial, speed};
    m_entries.push_back(e);
    startEntry(e);
    m_ended = false;
    // A change is a new play: the events of the animation may fire again.
    m_pLastSeen = nullptr;
    return static_cast<int32_t>(e.serial);
}

int32_t CSPBoneNoBlendAnim::addAnimation(ZqGlAnimation* const animation, const int32_t anmFileID,
                                         const uint8_t lm, const float speed, const float time) {
    if (m_pPlayer == nullptr || !fits(animation)) {
        return -1;
    }
    // A duplicate needs both the same animation and the same file id, so one animation may be
    // queued under two file ids.
    const bool listed = std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
        return e.animation == animation && e.fileId == anmFileID;
    });
    if (listed) {
        return -1;
    }
    m_entries.push_back(Entry{animation, time, lm, anmFileID, ++m_serial, speed});
    return static_cast<int32_t>(m_serial);
}

void CSPBoneNoBlendAnim::update(const float dt) {
    if (!m_animationEnable || !m_visible || m_pPlayer == nullptr) {
        return;
    }
    // A looping play ends when the step crosses a multiple of the length: total 1000, t 950, step
    // 100 gives floor(0.95)=0 and floor(1.05)=1, so it ends. A non-looping play ends once t + step
    // exceeds total; with t 950 and step 30 it does not.
    const float step = dt * m_speedFactor;
    const float total = getTotalTime();
    const float t = m_pPlayer->getTime();
    bool ended = true;
    // An empty animation counts as ended on frame 0 rather than dividing by its length.
    if (total > 0.0f) {
        ended = m_blockLoopMode != 0 ? std::floor(t / total) != std::floor((t + step) / total)
                                     : t + step > total;
    }
    // remaining is measured from the time before the step, and the speed is the factor then in
    // force.
    if (ended && !m_entries.empty()) {
        const Entry& first = m_entries.front();
        m_animInf = _Anim_Inf{total - t, total, m_speedFactor, first.loopMode, first.fileId};
    }
    m_ended = ended;
    // A looping player keeps advancing through its end and wraps. An ended non-looping play with
    // nothing queued is not advanced; with more entries, the front is dropped and the next starts
    // at its own start time, so the rest of this step is not applied.
    if (m_pPlayer->getLoopMode() == 1 || !ended) {
        m_pPlayer->setRelativeTime(step);
    } else if (m_entries.size() > 1) {
        m_entries.erase(m_entries.begin());
        startEntry(m_entries.front());
    }
    // Events see the time after this step.
    runFrameEvents();
}

void CSPBoneNoBlendAnim::clearFired(const ZqGlAnimation* const animation) {
    for (FrameEvent& e : m_events) {
        if (e.animation == animation) {
            e.fired = false;
        }
    }
}

void CSPBoneNoBlendAnim::runFrameEvents() {
    const ZqGlAnimation* const animation =
        m_pPlayer != nullptr ? m_pPlayer->getAnimation() : nullptr;
    const int32_t frame = getFrame();
    // The same animation on the same frame as the last call has nothing new to fire.
    if (animation == m_pLastSeen) {
        if (frame == m_lastSeenFrame) {
            return;
        }
    } else {
        // A different animation (or none) starts a new play: no event has fired yet and its events
        // are re-armed.
        m_lastFiredFrame = -1;
        m_pLastSeen = animation;
        clearFired(animation);
    }
    m_lastSeenFrame = frame;
    if (animation == nullptr) {
        return;
    }
    // A step that wrapped a looping animation starts a new play: its events may fire again,
    // and each fires once in it.
    if (isEnd()) {
        clearFired(animation);
    }
    for (FrameEvent& e : m_events) {
        // An event fires only once the frame is past its own: an event at frame 10 fires when
        // getFrame reaches 11, not at 10.
        if (e.animation != animation || e.frame >= frame || e.fired) {
            continue;
        }
        // A failing condition still marks the event as fired, so it is not retried in this play.
        if (e.condition == nullptr || e.condition(e.object)) {
            e.action(e.object);
            // Events are sorted by frame, so this ends on the highest frame that fired in this
            // call.
            m_lastFiredFrame = e.frame;
        }
        e.fired = true;
    }
}

void CSPBoneNoBlendAnim::addFrameEvent(const ZqGlAnimation* const animation, const int32_t frame,
                                       const EventAction action, void* const object,
                                       const EventRelease release, const EventCondition condition) {
    if (action == nullptr) {
        return;
    }
    // Sorted by frame among the events of one animation; equal frames keep their order.
    const auto at = std::find_if(m_events.begin(), m_events.end(), [&](const FrameEvent& e) {
        return e.animation == animation && e.frame > frame;
    });
    m_events.insert(at, FrameEvent{animation, frame, action, object, release, condition, false});
}

int32_t CSPBoneNoBlendAnim::getFrame() const {
    const ZqGlKeyFrame* const k =
        keyFrameOf(m_pPlayer != nullptr ? m_pPlayer->getAnimation() : nullptr);
    // Without key frames, with zero frames or with no positive fps, the answer is 0; this also
    // keeps the modulo below from dividing by zero.
    if (k == nullptr || k->getTotalFrames() == 0 || k->getFps() <= 0.0f) {
        return 0;
    }
    const auto total = static_cast<int64_t>(k->getTotalFrames());
    // The time is shifted by 0.5 / fps before conversion, so a time just short of a frame's start
    // maps to that frame.
    const auto f = static_cast<int64_t>(k->msec2frame(m_pPlayer->getTime() + 0.5f / k->getFps()));
    // Wraps into 0..total-1 even for negative frames: with total 30, f 31 gives 1 and f -1 gives
    // 29.
    return static_cast<int32_t>(((f % total) + total) % total);
}

int32_t CSPBoneNoBlendAnim::getTotalFrames() const {
    return getAnimationFrames(m_pPlayer != nullptr ? m_pPlayer->getAnimation() : nullptr);
}

float CSPBoneNoBlendAnim::getTotalTime() const {
    return getAnimationTime(m_pPlayer != nullptr ? m_pPlayer->getAnimation() : nullptr);
}

int32_t CSPBoneNoBlendAnim::getAnimationFrames(const ZqGlAnimation* const animation) {
    const ZqGlKeyFrame* const k = keyFrameOf(animation);
    // Without key frames, the answer is -1 (and -1.0f for the time below).
    return k != nullptr ? static_cast<int32_t>(k->getTotalFrames()) : -1;
}

float CSPBoneNoBlendAnim::getAnimationTime(const ZqGlAnimation* const animation) {
    const ZqGlKeyFrame* const k = keyFrameOf(animation);
    return k != nullptr ? k->getTotalTime() : -1.0f;
}

float CSPBoneNoBlendAnim::getTime() const {
    return m_pPlayer != nullptr ? m_pPlayer->getTime() : 0.0f;
}

void CSPBoneNoBlendAnim::setTime(const float time) {
    if (m_pPlayer != nullptr) {
        m_pPlayer->setTime(time);
    }
}

uint32_t CSPBoneNoBlendAnim::getNrBones() const {
    if (m_pPlayer != nullptr) {
        return m_pPlayer->getNrBones();
    }
    return m_pModel != nullptr ? m_pModel->getNrBones() : 0;
}

const ZqMatrix& CSPBoneNoBlendAnim::getBoneMatrix(const int32_t bone) const {
    // The unsigned comparison runs only after the negative bone has been ruled out.
    if (m_pPlayer == nullptr || bone < 0 ||
        static_cast<uint32_t>(bone) >= m_pPlayer->getNrBones()) {
        return ZqMatrix::UNIT;
    }
    return m_pPlayer->getMatrix(static_cast<uint32_t>(bone));
}

ZqVector3 CSPBoneNoBlendAnim::getBonePosition(const int32_t bone) const {
    // The translation is read from the fourth row, as in getWorldTrans.
    const ZqMatrix m = getBoneMatrix(bone) * m_local;
    return ZqVector3(m._41, m._42, m._43);
}

const ZqGlAnimation* CSPBoneNoBlendAnim::getFirstEntry() const {
    return m_entries.empty() ? nullptr : m_entries.front().animation;
}

void CSPBoneNoBlendAnim::clearAnimations() {
    // After this, ChangeAnm and addAnimation answer -1 until load (animation) runs again.
    m_entries.clear();
    releasePlayer();
}

void CSPBoneNoBlendAnim::draw(const float dt) {
    if (m_visible) {
        // Without a player, a null bone array is passed, which the base takes as a rigid draw.
        CSPModel::draw(dt, m_pPlayer != nullptr ? m_pPlayer->getMatrixArray() : nullptr, nullptr,
                       0);
    }
}

void CSPBoneNoBlendAnim::drawImmediate(const float dt) {
    if (m_visible) {
        CSPModel::drawImmediate(dt, m_pPlayer != nullptr ? m_pPlayer->getMatrixArray() : nullptr,
                                nullptr, 0);
    }
}
