/*
 * Answers one player's five virtual buttons either from a framework virtual input mapped by one
 * column of LAYOUT or, once m_live is false, from a CInputRecorder built over that same input.
 * startReplay and armReplay switch the answers to the recorder, and stopReplay switches them back
 * to the input. getLiveButtonOn always bypasses the recorder. update advances only the recorder;
 * nothing here updates the virtual input itself.
 */
#include "dorvanex/core/input/CPlayerInput.h"

#include "dorvanex/core/input/CInputRecorder.h"
#include "zq/zq.h"

// Rows 13 to 15 name keyboard object 0, which no key reports.
const CPlayerInput::Assignment CPlayerInput::LAYOUT[2][NR_ASSIGNMENTS] = {
    {{2, 5, 2},
     {2, 6, 1},
     {2, 7, 0},
     {2, 20, 3},
     {2, 21, 4},
     {0, 44, 2},
     {0, 45, 1},
     {0, 46, 0},
     {0, 20, 3},
     {0, 31, 4},
     {0, 200, 2},
     {0, 208, 0},
     {0, 28, 1},
     {0, 0, 0},
     {0, 0, 0},
     {0, 0, 0}},
    {{2, 15, 2},
     {2, 16, 1},
     {2, 17, 0},
     {2, 20, 3},
     {2, 21, 4},
     {0, 79, 2},
     {0, 80, 1},
     {0, 81, 0},
     {0, 20, 3},
     {0, 31, 4},
     {0, 203, 2},
     {0, 205, 0},
     {0, 156, 1},
     {0, 0, 0},
     {0, 0, 0},
     {0, 0, 0}},
};

// With a null input, or a column other than 0 or 1, no button is mapped. The recorder is still
// made over the same pointer.
CPlayerInput::CPlayerInput(const uint32_t column) {
    m_pInput = ZquVirtualInput::create(NR_ASSIGNMENTS, NR_BUTTONS, 0, 0);
    if (m_pInput != nullptr && column < 2) {
        for (const Assignment& a : LAYOUT[column]) {
            m_pInput->assignButtonByDeviceNr(a.device, a.object, a.button);
        }
    }
    m_pRecorder = std::make_unique<CInputRecorder>(m_pInput);
}

// The recorder was handed m_pInput, so it is destroyed first and never outlives the input it
// reads.
CPlayerInput::~CPlayerInput() {
    m_pRecorder.reset();
    if (m_pInput != nullptr) {
        m_pInput->release();
        m_pInput = nullptr;
    }
}

// Live answers treat any nonzero framework value as pressed, and a missing input as released.
bool CPlayerInput::getButton(const uint32_t button) const {
    if (!m_live) {
        return m_pRecorder->getButton(button);
    }
    return m_pInput != nullptr && m_pInput->getButton(button) != 0;
}

bool CPlayerInput::getButtonOn(const uint32_t button) const {
    if (!m_live) {
        return m_pRecorder->getButtonOn(button);
    }
    // The live path goes through getLiveButtonOn, so both public queries give the same live
    // answer.
    return getLiveButtonOn(button);
}

bool CPlayerInput::getButtonOff(const uint32_t button) const {
    if (!m_live) {
        return m_pRecorder->getButtonOff(button);
    }
    return m_pInput != nullptr && m_pInput->getButtonOff(button) != 0;
}

bool CPlayerInput::getButtonRepeat(const uint32_t button) const {
    if (!m_live) {
        return m_pRecorder->getButtonRepeat(button);
    }
    return m_pInput != nullptr && m_pInput->getButtonRepeat(button) != 0;
}

bool CPlayerInput::getLiveButtonOn(const uint32_t button) const {
    return m_pInput != nullptr && m_pInput->getButtonOn(button) != 0;
}

uint32_t CPlayerInput::loadRecording(const char16_t* const fileName) {
    return m_pRecorder->loadRecording(fileName);
}

// With prepare true this only arms, through armReplay(true). The recorder's startReplay is called
// only on the false branch.
void CPlayerInput::startReplay(const bool prepare) {
    if (prepare) {
        armReplay(true);
    } else {
        m_live = false;
        m_pRecorder->startReplay();
    }
}

// With takeGenerator false, only the source of the answers changes; the recorder is not touched.
void CPlayerInput::armReplay(const bool takeGenerator) {
    m_live = false;
    if (takeGenerator) {
        m_pRecorder->prepareReplay();
    }
}

// False while live. Otherwise true for every recorder state except STATE_REPLAYING.
bool CPlayerInput::isReplayArmed() const {
    return !m_live && m_pRecorder->getState() != CInputRecorder::STATE_REPLAYING;
}

// m_live is set before the recorder stops, so answers come from the input again whatever the
// recorder does.
void CPlayerInput::stopReplay() {
    m_live = true;
    m_pRecorder->stopReplay();
}

void CPlayerInput::update(const float dt) {
    m_pRecorder->update(dt);
}
