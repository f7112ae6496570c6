// The player's control side: building and releasing the stream, the per-frame event pump and
// the playback controls, all on the caller's thread.

#include "zqmovie/ZqGlShowTextureDll.h"

#include "zqmovie/ZqGlShowTextureDll_body.h"

#include <cmath>
#include <deque>

using zqmovie::RunState;

// Builds the player's stream state (Body) in initPlay, empties the decode thread's event queue and
// uploads the newest frame in main, and carries out the transport and sound controls on the
// caller's thread. Every control returns early or a neutral value while no Body exists, so calls
// before initPlay or after a failed one do nothing. State changes go through changeState, which
// rebases the media clock (positionBase, clockBase) under body.lock so that mediaTime stays
// continuous, then wakes the decode thread through body.changed. A seek only posts a target and a
// new seekGeneration; the decode thread performs it.
ZqGlShowTextureDll::ZqGlShowTextureDll() = default;

ZqGlShowTextureDll* zqmovieCreatePlayer() {
    // The new player is handed out as a raw pointer; the caller owns it and deletes it through the
    // virtual destructor.
    return std::make_unique<ZqGlShowTextureDll>().release();
}

ZqGlShowTextureDll::~ZqGlShowTextureDll() {
    // The stream is released before the members go, so the decode thread is stopped while
    // everything it uses still exists.
    releaseBody();
}

void ZqGlShowTextureDll::releaseBody() {
    if (m_pBody != nullptr) {
        // Moving to Stopped first also stops the audio output, before the body's destructor joins
        // the thread.
        stop();
    }
    // The body's destructor joins the decode thread before anything it uses goes.
    m_pBody.reset();
}

bool ZqGlShowTextureDll::initPlay(const CreateTextureCallback createTexture, void* const context,
                                  const uint32_t streamSize, const SeekCallback seek,
                                  const ReadCallback read) {
    // Any earlier stream is dropped first. On each failure below, the local body goes out of scope
    // and its destructor stops the thread open() may have started, so the player is left with no
    // stream.
    releaseBody();
    if (createTexture == nullptr || seek == nullptr || read == nullptr) {
        return false;
    }
    auto body = std::make_unique<Body>();
    body->source = std::make_unique<CFileSourceFilter>(streamSize, seek, read);
    if (!body->open()) {
        return false;
    }
    body->width = body->renderer.getWidth();
    body->height = body->renderer.getHeight();
    body->pitch = body->renderer.getSourcePitch();
    // When the renderer reports no size, as for a stream without video, no texture is asked for
    // and the sound plays alone.
    if (body->width != 0 && body->height != 0) {
        if (body->width > CTextureRendererFilter::MAX_SIDE ||
            body->height > CTextureRendererFilter::MAX_SIDE) {
            return false;
        }
        ZqMovieTexture* const texture = createTexture(body->width, body->height, context);
        if (texture == nullptr || !body->renderer.setTexture(texture)) {
            return false;
        }
        body->texture = texture;
    }
    // The body is kept only after every check has passed. The setters below act only once m_pBody
    // is set, so they must follow the move; setPitch leaves the rate as it is for an unseekable
    // stream.
    m_pBody = std::move(body);
    m_pBody->loopMode = 0;
    m_pBody->ended = 0;
    setVolume(1.0f);
    setPan(0.0f);
    setPitch(1.0f);
    return true;
}

void ZqGlShowTextureDll::main() {
    Body* const body = m_pBody.get();
    if (body == nullptr) {
        return;
    }
    // Cleared on every call, so STATE_ENDED is reported only until the next main() after the one
    // that took the completion event.
    body->ended = 0;
    std::deque<long> events;
    {
        const std::lock_guard<std::mutex> hold(body->lock);
        // Swapped out under the lock and handled outside it: stop, setTime and play below take
        // body.lock themselves, and the decode thread can keep queueing meanwhile.
        events.swap(body->events);
    }
    for (const long event : events) {
        if (event != zqmovie::EVENT_COMPLETE) {
            continue;
        }
        body->ended = STATE_ENDED;
        stop();
        if (body->type == TYPE_SEEKABLE) {
            setTime(0.0f);
        }
        if (body->loopMode != 0) {
            play();
        }
    }
    // The newest decoded frame goes into the texture here, on the thread that draws with it.
    const std::lock_guard<std::mutex> hold(body->frameLock);
    // frameFresh is cleared only when the upload succeeds, so a failed upload is tried again on
    // the next call.
    if (body->frameFresh && body->renderer.doRenderSample(body->frontFrame.data())) {
        body->frameFresh = false;
    }
}

namespace {

// Rebases the clock on the way into and out of Running. Example: positionBase 2,000,000 µs and
// rate 1, paused 500,000 µs after clockBase: positionBase becomes 2,500,000, and a later play()
// sets clockBase to now, so the position goes on from 2,500,000. Leaving Stopped clears cued, so
// the state reads intermediate until the decode thread delivers again. Always returns true.
bool changeState(ZqGlShowTextureDll::Body& body, const RunState to) {
    {
        const std::lock_guard<std::mutex> hold(body.lock);
        const RunState from = body.state;
        if (from == RunState::Running && to != RunState::Running) {
            body.positionBase = body.mediaTime();
        }
        if (from != RunState::Running && to == RunState::Running) {
            body.clockBase = zqmovie::clockMicroseconds();
        }
        if (from == RunState::Stopped && to != RunState::Stopped) {
            body.cued = false;
        }
        body.state = to;
    }
    body.audioOut.setRunning(to == RunState::Running);
    body.changed.notify_all();
    return true;
}

} // namespace

bool ZqGlShowTextureDll::play() {
    return m_pBody != nullptr && changeState(*m_pBody, RunState::Running);
}

bool ZqGlShowTextureDll::pause() {
    // Pausing is refused for an unseekable stream, which reports false.
    if (m_pBody == nullptr || m_pBody->type == TYPE_UNSEEKABLE) {
        return false;
    }
    return changeState(*m_pBody, RunState::Paused);
}

bool ZqGlShowTextureDll::stop() {
    return m_pBody != nullptr && changeState(*m_pBody, RunState::Stopped);
}

uint8_t ZqGlShowTextureDll::getLoopMode() const {
    return m_pBody != nullptr ? m_pBody->loopMode : 0;
}

void ZqGlShowTextureDll::setLoopMode(const uint8_t mode) {
    if (m_pBody != nullptr) {
        m_pBody->loopMode = mode;
    }
}

uint32_t ZqGlShowTextureDll::getState() const {
    const Body* const body = m_pBody.get();
    if (body == nullptr) {
        return STATE_ERROR;
    }
    const std::lock_guard<std::mutex> hold(body->lock);
    // Example: running, not yet cued, not failed gives 0x03 | 0x10 = 0x13; paused after a failure
    // gives 0x02 | 0x20 = 0x22, with no intermediate bit because failed is set.
    uint32_t state = STATE_RUNNING;
    if (body->state == RunState::Stopped) {
        state = STATE_STOPPED;
    } else if (body->state == RunState::Paused) {
        state = STATE_PAUSED;
    }
    if (body->state != RunState::Stopped && !body->cued && !body->failed) {
        state |= STATE_INTERMEDIATE;
    }
    if (body->state == RunState::Paused && body->failed) {
        state |= STATE_CANT_CUE;
    }
    return state | body->ended;
}

uint8_t ZqGlShowTextureDll::getType() const {
    return m_pBody != nullptr ? m_pBody->type : static_cast<uint8_t>(TYPE_SEEKABLE);
}

float ZqGlShowTextureDll::getTotalTime() const {
    return m_pBody != nullptr ? static_cast<float>(m_pBody->durationUs) / 1000.0f : 0.0f;
}

float ZqGlShowTextureDll::getTime() const {
    const Body* const body = m_pBody.get();
    if (body == nullptr) {
        return 0.0f;
    }
    const std::lock_guard<std::mutex> hold(body->lock);
    int64_t position = body->mediaTime();
    // The position stops at the end of the stream.
    if (body->durationUs > 0 && position > body->durationUs) {
        position = body->durationUs;
    }
    return static_cast<float>(position) / 1000.0f;
}

void ZqGlShowTextureDll::setTime(const float ms) {
    Body* const body = m_pBody.get();
    if (body == nullptr || body->type != TYPE_SEEKABLE || !std::isfinite(ms)) {
        return;
    }
    // Microseconds from milliseconds, held at 0 or more: 1500.5 ms gives 1,500,500. Below, the new
    // generation tells the decode thread to seek. positionBase makes getTime report the target at
    // once, endTime restarts the completion timing from the target, and clearing the events drops
    // a completion not yet taken.
    const int64_t target = std::max<int64_t>(0, static_cast<int64_t>(ms * 1000.0));
    {
        const std::lock_guard<std::mutex> hold(body->lock);
        ++body->seekGeneration;
        body->seekTarget = target;
        body->positionBase = target;
        body->clockBase = zqmovie::clockMicroseconds();
        body->endTime = target;
        body->cued = false;
        body->demuxEnded = false;
        body->failed = false;
        body->completeSent = false;
        body->events.clear();
    }
    body->changed.notify_all();
}

float ZqGlShowTextureDll::getPitch() const {
    const Body* const body = m_pBody.get();
    if (body == nullptr) {
        return 1.0f;
    }
    const std::lock_guard<std::mutex> hold(body->lock);
    return body->rate;
}

void ZqGlShowTextureDll::setPitch(const float rate) {
    Body* const body = m_pBody.get();
    if (body == nullptr || body->type != TYPE_SEEKABLE || !std::isfinite(rate) || rate <= 0.0f) {
        return;
    }
    {
        const std::lock_guard<std::mutex> hold(body->lock);
        // The position is rebased at the old rate before the new one applies. Example: at 10 s,
        // switching to rate 2 makes the position 10 s + 2 x the time elapsed since.
        body->positionBase = body->mediaTime();
        body->clockBase = zqmovie::clockMicroseconds();
        body->rate = rate;
    }
    body->changed.notify_all();
}

float ZqGlShowTextureDll::getVolume() const {
    return m_pBody != nullptr ? m_pBody->volume : 0.0f;
}

void ZqGlShowTextureDll::setVolume(const float volume) {
    if (m_pBody == nullptr || !(volume >= 0.0f && volume <= 1.0f)) {
        return;
    }
    m_pBody->volume = volume;
    // Example: 1.0 gives 0, 0.5 gives -5000, 0 gives -10000. NaN fails the range test and is
    // ignored.
    m_pBody->audioOut.setVolume(static_cast<long>(volume * 10000.0f) - 10000);
}

float ZqGlShowTextureDll::getPan() const {
    return m_pBody != nullptr ? m_pBody->pan : 0.0f;
}

void ZqGlShowTextureDll::setPan(const float pan) {
    if (m_pBody == nullptr || !(pan >= -1.0f && pan <= 1.0f)) {
        return;
    }
    m_pBody->pan = pan;
    // Example: -1 gives -10000, 0.25 gives 2500.
    m_pBody->audioOut.setBalance(static_cast<long>(pan * 10000.0f));
}

uint16_t ZqGlShowTextureDll::getWidth() const {
    return m_pBody != nullptr ? m_pBody->width : 0;
}

uint16_t ZqGlShowTextureDll::getHeight() const {
    return m_pBody != nullptr ? m_pBody->height : 0;
}

uint32_t ZqGlShowTextureDll::getVideoPitch() const {
    return m_pBody != nullptr ? m_pBody->pitch : 0;
}
