/*
 * Drives the cabinet's lamps by keeping wanted states and sending only their differences. setLamp
 * and setLampValue change only the wanted mode words, brightness bytes, dirty flags and board
 * byte. main1 compares wanted with sent, starts at most one transfer, then waits in TRANSFER_LED
 * or TRANSFER_BOARD until that device stops sending. pollLedState enables LED writes once the
 * controller runs, and ledRestarted makes everything go out again. A global pointer set through
 * setLampTask lets the free functions reach the task.
 */
#include "dorvanex/core/cabinet/CSPLCTask.h"

#include "dorvanex/core/cabinet/CabinetIo.h"

#include <algorithm>

namespace {

// Lamp n's node and its bit in the mode word, which is also its brightness slot. For example, lamp
// 3 is node 0 bit 8, and lamp 29 is board bit 2.
constexpr uint8_t LAMP_NODE[CSPLCTask::NR_LAMPS] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0-17
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,                      // 18-28
    2, 2, 2, 2, 2, 2,                                     // 29-34
};
constexpr uint8_t LAMP_BIT[CSPLCTask::NR_LAMPS] = {
    0,  1,  2,  8,  9,  10, 16, 17, 18, 4, 5,  6, 12, 13, 14, 20, 21, 22, // 0-17
    16, 17, 19, 18, 20, 12, 13, 14, 8,  9, 10,                            // 18-28
    2,  1,  0,  6,  5,  4,                                                // 29-34
};
// lampNode returns BOARD_NODE + 1 for lamps past the table, and setLamp ignores that node.
constexpr uint32_t BOARD_NODE = 2;

CSPLCTask* g_lampTask = nullptr;

} // namespace

uint32_t CSPLCTask::lampNode(const uint32_t lamp) {
    return lamp < NR_LAMPS ? LAMP_NODE[lamp] : BOARD_NODE + 1;
}

uint32_t CSPLCTask::lampBit(const uint32_t lamp) {
    return lamp < NR_LAMPS ? LAMP_BIT[lamp] : 0;
}

void CSPLCTask::clearMembers() {
    m_transferState = TRANSFER_IDLE;
    m_enabled = false;
    m_nrNodes = 0;
    std::fill(std::begin(m_sentMode), std::end(m_sentMode), 0u);
    std::fill(std::begin(m_wantedMode), std::end(m_wantedMode), 0u);
    for (auto& row : m_values) {
        std::fill(std::begin(row), std::end(row), uint8_t{0});
    }
    std::fill(std::begin(m_dirty), std::end(m_dirty), uint8_t{0});
    m_sentOutput = 0;
    m_wantedOutput = 0;
}

uint32_t CSPLCTask::init() {
    clearMembers();
    return 0;
}

void CSPLCTask::quit() {
    if (m_enabled) {
        cabinet::ledQuit();
        m_enabled = false;
    }
}

uint32_t CSPLCTask::main1(float) {
    switch (m_transferState) {
    case TRANSFER_IDLE:
        // The board byte goes first. The sent copy changes only when the start is accepted, so a
        // refused start is tried again next frame.
        if (m_wantedOutput != m_sentOutput && cabinet::boardSetOutputStart(m_wantedOutput)) {
            m_sentOutput = m_wantedOutput;
            m_transferState = TRANSFER_BOARD;
            break;
        }
        // The LED nodes take writes only once the controller has reported them.
        for (uint32_t node = 0; m_enabled && node < m_nrNodes; ++node) {
            // Per node, the mode word goes before the brightness values. Each break stops the
            // search, so only one transfer starts per frame.
            if (m_wantedMode[node] != m_sentMode[node] &&
                cabinet::ledSetOutputStart(node, m_wantedMode[node])) {
                m_sentMode[node] = m_wantedMode[node];
                m_transferState = TRANSFER_LED;
                break;
            }
            if (m_dirty[node] != 0 && cabinet::ledSetOutputStart(node, m_values[node])) {
                m_dirty[node] = 0;
                m_transferState = TRANSFER_LED;
                break;
            }
        }
        break;
    case TRANSFER_LED:
        // Any state other than sending returns to idle, so the next frame can start the next
        // transfer.
        if (cabinet::ledGetState() != cabinet::STATE_SENDING) {
            m_transferState = TRANSFER_IDLE;
        }
        break;
    case TRANSFER_BOARD:
        if (cabinet::boardGetState() != cabinet::STATE_SENDING) {
            m_transferState = TRANSFER_IDLE;
        }
        break;
    default:
        break;
    }
    return 0;
}

void CSPLCTask::setLamp(const uint32_t lamp, const bool on) {
    const uint32_t node = lampNode(lamp);
    if (node > BOARD_NODE) {
        return;
    }
    const uint32_t bit = lampBit(lamp);
    if (node == BOARD_NODE) {
        // Lamp 29 has bit 2, so its mask is 0x04 in the board byte.
        const auto mask = static_cast<uint8_t>(1u << bit);
        m_wantedOutput = on ? static_cast<uint8_t>(m_wantedOutput | mask)
                            : static_cast<uint8_t>(m_wantedOutput & ~mask);
        return;
    }
    const uint32_t mask = 1u << bit;
    // Lamp 3 is node 0 bit 8, so its mask is 0x100 in node 0's mode word.
    m_wantedMode[node] = on ? (m_wantedMode[node] | mask) : (m_wantedMode[node] & ~mask);
}

void CSPLCTask::setLampValue(const uint32_t lamp, const uint8_t value) {
    // Board lamps have no brightness, and lampNode of any lower lamp is node 0 or 1.
    if (lamp >= FIRST_BOARD_LAMP) {
        return;
    }
    const uint32_t node = lampNode(lamp);
    uint8_t& slot = m_values[node][lampBit(lamp)];
    // Only a changed value marks the node dirty, so setting the same value again sends nothing.
    if (slot != value) {
        slot = value;
        m_dirty[node] = 1;
    }
}

void CSPLCTask::clearLamps() {
    // The stored brightness values stay, but their pending writes are dropped. The zeroed wanted
    // mode and output go out as differences from what was sent.
    std::fill(std::begin(m_wantedMode), std::end(m_wantedMode), 0u);
    std::fill(std::begin(m_dirty), std::end(m_dirty), uint8_t{0});
    m_wantedOutput = 0;
}

void CSPLCTask::ledRestarted() {
    // A controller that starts holds every output off at level 0: what was sent before is gone.
    m_enabled = false;
    // The sent modes are zeroed to match the restarted controller, so any non-zero wanted mode
    // differs and is sent again.
    std::fill(std::begin(m_sentMode), std::end(m_sentMode), 0u);
    std::fill(std::begin(m_dirty), std::end(m_dirty), uint8_t{1});
}

bool CSPLCTask::pollLedState(bool& enabled) {
    const uint32_t state = cabinet::ledGetState();
    if (state == cabinet::STATE_BOOTING) {
        return false;
    }
    if (state == cabinet::STATE_RUNNING) {
        // The reported node count is capped at the arrays' size of 2.
        m_nrNodes = std::min(cabinet::ledGetNrNodes(), NR_LED_NODES);
        m_enabled = true;
    } else {
        // Any state other than booting or running disables LED writes.
        m_enabled = false;
    }
    enabled = m_enabled;
    return true;
}

CSPLCTask* getLampTask() {
    return g_lampTask;
}

void setLampTask(CSPLCTask* const task) {
    g_lampTask = task;
}

void setLampOn(const uint32_t lamp) {
    if (g_lampTask != nullptr) {
        g_lampTask->setLamp(lamp, true);
    }
}

void setLampOff(const uint32_t lamp) {
    if (g_lampTask != nullptr) {
        g_lampTask->setLamp(lamp, false);
    }
}

void setLampValue(const uint32_t lamp, const uint8_t value) {
    if (g_lampTask != nullptr) {
        g_lampTask->setLampValue(lamp, value);
    }
}

void clearLamps() {
    if (g_lampTask != nullptr) {
        g_lampTask->clearLamps();
    }
}

bool pollLedState(bool* const enabled) {
    if (g_lampTask == nullptr) {
        // Without the task this reports enabled as true but returns false.
        if (enabled != nullptr) {
            *enabled = true;
        }
        return false;
    }
    bool on = false;
    const bool answered = g_lampTask->pollLedState(on);
    if (answered && enabled != nullptr) {
        *enabled = on;
    }
    return answered;
}

void initLedController() {
    if (g_lampTask != nullptr) {
        // The restart is marked before ledInit, so no LED write goes out until a later poll
        // enables them.
        g_lampTask->ledRestarted();
    }
    cabinet::ledInit(2, 3, 0);
}
