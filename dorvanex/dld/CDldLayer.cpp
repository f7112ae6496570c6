/*
 * Plays one layer of a layout file over time and draws the cells of its current frame. CDldTimer
 * keeps whole frames plus a fraction in units and applies the loop mode. CDldLayer holds a file
 * reference and a timer and advances the timer in update. Its draw hands the timer's time in
 * milliseconds to the file's tables, which call the cell callback for each cell shown. draw saves
 * the global priority and draw source and restores them afterwards. While the screen is split and
 * per-half drawing is on, the frame is first measured, then evaluated once per half and shifted
 * into it.
 */
#include "dorvanex/dld/CDldLayer.h"

#include "dorvanex/dld/CDldDraw.h"
#include "dorvanex/dld/CDldFile.h"
#include "dorvanex/dld/CDldTables.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Saturates a 64-bit frame sum to int32, so carries and wraps far past the range cannot overflow
// the frame.
int32_t clampFrame(const int64_t frame) {
    constexpr int64_t lo = std::numeric_limits<int32_t>::min();
    constexpr int64_t hi = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(frame < lo ? lo : (frame > hi ? hi : frame));
}

// Whole units in a float, saturated to what a frame number can take.
int64_t wholeCount(const double v) {
    // The cap keeps the cast to int64 defined even for a huge quotient.
    return v >= 4.0e9 ? int64_t{4000000000} : static_cast<int64_t>(v);
}

} // namespace

void CDldTimer::advance(const float dt) {
    // Frames advanced are rate*speed*dt/1000, stored in units. With dt 16, units 60, rate 60 and
    // speed 1, this adds 57.6 units, which is 0.96 of a frame.
    const float step = dt * units * 0.001f;
    fraction += rate * speed * step;
    normalise(step);
}

void CDldTimer::normalise(const float step) {
    if (!std::isfinite(fraction) || !(units > 0.0f)) {
        fraction = 0.0f;
    }
    // Carry: the fraction ends in (0, units] going forward, [0, units) going back.
    if (step > 0.0f) {
        if (fraction > units) {
            // A closed form comes first, and the loops only correct float rounding. A fraction of
            // 150 with units 60 gives k 2, leaves 30 and moves two frames. A fraction of 120 gives
            // k 1 and leaves 60, because a full frame stays as units rather than 0.
            int64_t k = wholeCount(std::ceil(static_cast<double>(fraction) / units)) - 1;
            fraction -= static_cast<float>(static_cast<double>(k) * units);
            while (fraction > units) {
                fraction -= units;
                ++k;
            }
            while (fraction <= 0.0f && k > 0) {
                fraction += units;
                --k;
            }
            frame = clampFrame(int64_t{frame} + k);
        }
    } else if (fraction < 0.0f) {
        // A fraction of -30 with units 60 gives k 1, leaves a fraction of 30 and goes one frame
        // back.
        int64_t k = wholeCount(std::ceil(-static_cast<double>(fraction) / units));
        fraction += static_cast<float>(static_cast<double>(k) * units);
        while (fraction < 0.0f) {
            fraction += units;
            ++k;
        }
        frame = clampFrame(int64_t{frame} - k);
    }
    const int64_t length = int64_t{end} - start;
    if (loopMode == 0) {
        if (length <= 0) {
            // A range of one frame or none: nothing to wrap around; hold its first frame.
            if (frame != start || fraction != 0.0f) {
                frame = start;
                fraction = 0.0f;
                hit = 1;
            }
            return;
        }
        // Wrapping treats end and start as one instant. With start 0 and end 10, frame 12 with
        // fraction 30 gives k 1 and frame 2. Frame 20 with fraction 0 gives k 1 and lands on end.
        if (step >= 0.0f && (frame > end || (frame == end && fraction != 0.0f))) {
            const int64_t excess = int64_t{frame} - end;
            const int64_t k =
                fraction != 0.0f ? excess / length + 1 : (excess + length - 1) / length;
            frame = clampFrame(int64_t{frame} - k * length);
            hit = 1;
        }
        // A zero step, as from setFrame, runs both checks. Going back, a zero fraction takes one
        // more frame per turn. With start 0 and end 10, frame -1 goes to 9 when it has a fraction
        // and to 10 when it has none.
        if (step <= 0.0f && frame < start) {
            const int64_t turn = length + (fraction == 0.0f ? 1 : 0);
            const int64_t k = (int64_t{start} - frame + turn - 1) / turn;
            frame = clampFrame(int64_t{frame} + k * turn);
            hit = 1;
        }
        return;
    }
    // Loop mode 1 clamps only in the step's direction, landing on the end frame with no fraction.
    if (step > 0.0f && (frame > end || (frame == end && fraction > 0.0f))) {
        frame = end;
        fraction = 0.0f;
        hit = 1;
    } else if (step < 0.0f && frame < start) {
        frame = start;
        fraction = 0.0f;
        hit = 1;
    }
}

int32_t CDldTimer::getTime() const {
    if (!(rate > 0.0f) || !(units > 0.0f)) {
        return 0;
    }
    // The time is (frame + fraction/units) * 1000/rate, and speed plays no part. Frame 30,
    // fraction 30, units 60 and rate 60 give 508 ms.
    const double ms = static_cast<double>(frame) * 1000.0 / rate +
                      static_cast<double>(fraction) / units * 1000.0 / rate;
    return static_cast<int32_t>(ms);
}

CDldLayer::~CDldLayer() {
    clear();
}

void CDldLayer::setFile(CDldFile* const file, const uint32_t index) {
    if (file != nullptr) {
        // The new file is referenced before the old one is released, so setting the same file
        // again keeps it alive.
        file->addRef();
    }
    dldRelease(m_pFile);
    m_pFile = file;
    m_index = index;
    m_timer = CDldTimer();
    const CDldLayerRecord record =
        m_pFile != nullptr ? m_pFile->getTables().getLayer(index) : CDldLayerRecord();
    m_timer.start = 0;
    // A record with no frames gives end -1, an empty range that update ends at once. Frame counts
    // above INT32_MAX are capped.
    m_timer.end = static_cast<int32_t>(
        int64_t{record.frameCount} > INT32_MAX ? INT32_MAX : int64_t{record.frameCount} - 1);
    // A zero rate keeps the timer's default of 60.
    if (record.rate != 0) {
        m_timer.rate = static_cast<float>(record.rate);
    }
    m_timer.speed = 1.0f;
    m_timer.loopMode = 0;
    m_state = STATE_IDLE;
}

void CDldLayer::setIndex(const uint32_t index) {
    CDldFile* const file = m_pFile;
    if (file != nullptr) {
        file->addRef();
    }
    setFile(file, index);
    if (file != nullptr) {
        file->release();
    }
}

void CDldLayer::play(const uint32_t endMode) {
    m_endMode = endMode;
    m_timer.hit = 0;
    m_timer.frame = m_timer.start;
    m_timer.fraction = 0.0f;
    // End mode 0 wraps the timer, and any other mode stops it at an end of the range.
    m_timer.loopMode = endMode != 0 ? 1 : 0;
    m_state = STATE_PLAYING;
    // The zero update settles the state before any draw, so an empty layer ends here.
    update(0.0f);
}

void CDldLayer::setFrame(const int32_t frame, const float fraction) {
    m_timer.frame = frame;
    m_timer.fraction = fraction;
    m_timer.normalise(0.0f);
}

void CDldLayer::setUserCallback(const CDldCellCallback function, void* const data) {
    m_callback = function;
    // The data is dropped along with a null function, so draw hands the file to the default
    // callback.
    m_callbackData = function != nullptr ? data : nullptr;
}

void CDldLayer::update(const float dt) {
    if (m_state != STATE_PLAYING) {
        return;
    }
    // A layer without frames has nothing to play: it ends at once.
    if (m_timer.end < m_timer.start) {
        m_timer.hit = 1;
        m_state = STATE_ENDED;
        return;
    }
    m_timer.advance(dt);
    // hit stays set until the next play. A stopping or hiding layer therefore ends on its first
    // wrap or stop, while a looping one plays on.
    if (m_timer.hit != 0 && m_endMode != END_LOOP) {
        m_state = STATE_ENDED;
    }
}

void CDldLayer::draw() {
    // An ended END_STOP layer still draws and holds its last frame.
    if (m_pFile == nullptr || m_state == STATE_IDLE ||
        (m_state == STATE_ENDED && m_endMode == END_HIDE) ||
        (m_splitOnly && dldGetSplitViews() == nullptr)) {
        return;
    }
    // Without a clip stack of its own, the layer evaluates against a local empty one, and clip
    // layers push onto it and drop their edges again.
    CDldClipStack empty;
    CDldClipStack& clip = m_renderInfo.clip != nullptr ? *m_renderInfo.clip : empty;
    const uint32_t saved = dldGetCurrentPriority();
    if (m_priority != -1) {
        dldSetCurrentPriority(static_cast<uint32_t>(m_priority));
    }
    const CDldCellCallback callback = m_callback != nullptr ? m_callback : dldDefaultCellCallback;
    void* const data = m_callback != nullptr ? m_callbackData : m_pFile;
    // The outer draw source is saved here and put back after evaluation, so whatever was set
    // before draw holds again afterwards.
    const void* const savedSource = dldGetDrawSource();
    const CDldSourceKind savedKind = dldGetDrawSourceKind();
    const int32_t savedOwner = dldGetDrawOwner();
    const CDldSplitViews* const split = m_perHalf ? dldGetSplitViews() : nullptr;
    if (split == nullptr) {
        dldSetDrawSource(this, CDldSourceKind::Layer, m_owner);
        m_pFile->getTables().evaluate(m_index, m_timer.getTime(), m_transform.getMatrix(),
                                      m_renderInfo, clip, callback, data);
    } else {
        drawPerHalf(*split, clip, callback, data);
    }
    dldSetDrawSource(savedSource, savedKind, savedOwner);
    if (m_priority != -1) {
        dldSetCurrentPriority(saved);
    }
}

namespace {

constexpr float SCREEN_W = 1024.0f;
constexpr float SCREEN_H = 768.0f;

// The screen box of the cells a layer's frame shows.
struct CellBounds {
    const CDldTables* tables = nullptr;
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    bool any = false;
};

void measureCell(const CDldCellInfo& info, void* const user) {
    auto* const b = static_cast<CellBounds*>(user);
    // Cells outside the table, or without a matrix, add nothing to the box.
    if (info.cell >= b->tables->getCellCount() || info.matrix == nullptr) {
        return;
    }
    const CDldCell cell = b->tables->getCell(info.cell);
    const ZqMatrix& m = *info.matrix;
    // Corner bit 0 picks the cell's width and bit 1 its height. Points go through the matrix's
    // rows 0, 1 and 3 only.
    for (uint32_t corner = 0; corner < 4; ++corner) {
        const float cx = (corner & 1) != 0 ? static_cast<float>(cell.width) : 0.0f;
        const float cy = (corner & 2) != 0 ? static_cast<float>(cell.height) : 0.0f;
        const float x = cx * m.m[0][0] + cy * m.m[1][0] + m.m[3][0];
        const float y = cx * m.m[0][1] + cy * m.m[1][1] + m.m[3][1];
        // The first corner seeds the box, so the box is not anchored at 0, 0.
        if (!b->any) {
            b->left = b->right = x;
            b->top = b->bottom = y;
            b->any = true;
        }
        b->left = std::min(b->left, x);
        b->right = std::max(b->right, x);
        b->top = std::min(b->top, y);
        b->bottom = std::max(b->bottom, y);
    }
}

} // namespace

void CDldLayer::drawPerHalf(const CDldSplitViews& split, CDldClipStack& clip,
                            const CDldCellCallback callback, void* const data) {
    CellBounds bounds;
    bounds.tables = &m_pFile->getTables();
    // The first pass draws nothing: measureCell gathers the screen box of every cell in the frame.
    m_pFile->getTables().evaluate(m_index, m_timer.getTime(), m_transform.getMatrix(), m_renderInfo,
                                  clip, measureCell, &bounds);
    if (!bounds.any) {
        return;
    }
    const float cx = (bounds.left + bounds.right) / 2.0f;
    const float cy = (bounds.top + bounds.bottom) / 2.0f;
    for (uint32_t v = 0; v < 2; ++v) {
        const float(&view)[4] = split.views[v];
        // The middle's place on the whole screen, taken into the half; the copy keeps its size.
        const float dx = view[0] + cx * view[2] / SCREEN_W - cx;
        const float dy = view[1] + cy * view[3] / SCREEN_H - cy;
        // Each copy is owned by its half's player, 0 or 1.
        dldSetDrawSource(this, CDldSourceKind::Layer, static_cast<int32_t>(v));
        m_pFile->getTables().evaluate(m_index, m_timer.getTime(),
                                      m_transform.getMatrix() * ZqMatrix(dx, dy, 0.0f),
                                      m_renderInfo, clip, callback, data);
    }
}

void CDldLayer::visitCells(const CDldCellCallback function, void* const data) {
    // Visibility follows draw except for the split-only rule, and neither the priority nor the
    // draw source changes.
    if (m_pFile == nullptr || function == nullptr || m_state == STATE_IDLE ||
        (m_state == STATE_ENDED && m_endMode == END_HIDE)) {
        return;
    }
    CDldClipStack empty;
    CDldClipStack& clip = m_renderInfo.clip != nullptr ? *m_renderInfo.clip : empty;
    m_pFile->getTables().evaluate(m_index, m_timer.getTime(), m_transform.getMatrix(), m_renderInfo,
                                  clip, function, data);
}

void CDldLayer::clear() {
    dldRelease(m_pFile);
    m_transform = CDldTransform();
    m_renderInfo = CDldRenderInfo();
    m_timer = CDldTimer();
    m_index = 0;
    m_callback = nullptr;
    m_callbackData = nullptr;
    m_endMode = 0;
    m_state = STATE_IDLE;
    m_priority = -1;
    m_owner = -1;
    m_perHalf = false;
    m_splitOnly = false;
}
