// Reading and writing the recorder's ".btn" files.
#include "dorvanex/core/input/CInputRecorder.h"

#include "dorvanex/core/input/BtnWriter.h"
#include "zq/zq.h"

#include <cmath>
#include <memory>

// Reads in the order build writes; the leading word is read and not checked.
bool CInputRecorder::parse(const uint8_t* const data, const uint64_t size, btnfmt::Recording& out) {
    out = btnfmt::Recording{};
    ZqByteReader r(data, size);
    uint32_t word0 = 0, buttons = 0, groups = 0, frames = 0;
    r.read(word0);
    r.read(buttons);
    r.read(groups);
    r.read(frames);
    r.read(out.generatorIndex);
    for (uint32_t& word : out.generatorState) {
        r.read(word);
    }
    // Any short read in the head fails here, before a count is used to size anything.
    if (!r.ok() || out.generatorIndex > btnfmt::MAX_GENERATOR_INDEX) {
        return false;
    }
    // Checked before the resize, because the count sizes the vector.
    if (!r.fits(r.tell(), frames, 4)) {
        return false;
    }
    out.frameTimes.resize(frames);
    for (uint32_t& t : out.frameTimes) {
        r.read(t);
    }
    if (!r.fits(r.tell(), buttons, 4)) {
        return false;
    }
    out.buttons.resize(buttons);
    for (uint32_t& b : out.buttons) {
        // Each button word is range-checked as it is read.
        if (!r.read(b) || b >= btnfmt::BUTTON_LIMIT) {
            return false;
        }
    }
    // Every group takes at least its head, so the count cannot ask for more than is left.
    if (r.remaining() / btnfmt::GROUP_HEAD_SIZE < groups) {
        return false;
    }
    out.groups.resize(groups);
    for (btnfmt::Group& g : out.groups) {
        uint32_t count = 0;
        if (!r.read(g.time) || !r.read(count) || !std::isfinite(g.time) ||
            r.remaining() / btnfmt::EVENT_SIZE < count) {
            return false;
        }
        g.events.resize(count);
        for (btnfmt::Event& e : g.events) {
            if (!r.read(e.kind) || !r.read(e.button) || e.kind > btnfmt::KIND_OFF ||
                e.button >= btnfmt::BUTTON_LIMIT) {
                return false;
            }
        }
    }
    // Bytes that no count accounts for mean the counts are wrong.
    return r.ok() && r.remaining() == 0;
}

bool CInputRecorder::loadFromMemory(const uint8_t* const data, const uint64_t size) {
    btnfmt::Recording recording;
    const bool ok = parse(data, size, recording);
    // parse fills a local Recording, so the old recording is dropped whether or not the new one is
    // good.
    clearRecording();
    if (!ok) {
        return false;
    }
    std::copy(recording.generatorState.begin(), recording.generatorState.end(), m_recordedState);
    m_recordedIndex = recording.generatorIndex;
    m_frameTimes = std::move(recording.frameTimes);
    m_buttons = std::move(recording.buttons);
    for (btnfmt::Group& g : recording.groups) {
        // Groups with equal times merge into one map entry.
        std::vector<btnfmt::Event>& events = m_events[g.time];
        events.insert(events.end(), g.events.begin(), g.events.end());
    }
    // startReplay sets this again from the start.
    m_replayPosition = m_events.begin();
    m_hasRecording = true;
    return true;
}

uint32_t CInputRecorder::loadRecording(const char16_t* const fileName) {
    uint32_t size = 0;
    void* const data = ZqFile::load(fileName, 0, &size);
    if (data == nullptr) {
        const uint32_t code = ZqError::getLastError();
        clearRecording();
        // When the framework reports no code, ERROR_INVALID_DATA is returned instead, so a failed
        // load never returns 0.
        return code != 0 ? code : ERROR_INVALID_DATA;
    }
    const bool ok = loadFromMemory(static_cast<const uint8_t*>(data), size);
    // Freed here, since loadFromMemory has already copied out what it keeps.
    ZqMemAlloc::deallocate(data);
    return ok ? 0 : ERROR_INVALID_DATA;
}

bool CInputRecorder::buildImage(std::vector<uint8_t>& image) const {
    btnfmt::Recording recording;
    std::copy(std::begin(m_recordedState), std::end(m_recordedState),
              recording.generatorState.begin());
    recording.generatorIndex = m_recordedIndex;
    recording.frameTimes = m_frameTimes;
    recording.buttons = m_buttons;
    for (const auto& [time, events] : m_events) {
        recording.groups.push_back({time, events});
    }
    // build rejects the recording, for example on a non-finite group time; the recorded index is
    // already clamped by startRecording.
    return btnw::build(recording, image);
}

bool CInputRecorder::saveRecording(const char16_t* const fileName) const {
    std::vector<uint8_t> image;
    // The size limit is checked before the cast to 32 bits.
    return buildImage(image) && image.size() <= ZqFile::MAX_FILE_SIZE &&
           ZqFile::save(fileName, image.data(), static_cast<uint32_t>(image.size()));
}
