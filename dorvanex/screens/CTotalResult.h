// CTotalResult: the ten events' results of the play, those with a result first, each with its
// place in the ranking when it has one; new records light up. Player 1 confirms, or 5 s pass;
// then the staff roll after all ten events, else the game over. With an upload still pending
// it waits for its answer first.
#pragma once

#include "dorvanex/play/CGameWork.h"
#include "dorvanex/screens/CRankingScore.h"
#include "dorvanex/screens/CScreen.h"

#include <cstdint>

class CDldElement;
struct CDldCellInfo;

class CTotalResult : public CScreen {
public:
    enum class State : int32_t {
        WAIT_UPLOAD = 0,
        FRAME_IN = 1,
        RECORDS_IN = 2,
        WAITING = 3,
        RECORDS_OUT = 4,
        FRAME_OUT = 5,
    };
    static constexpr int32_t LIMIT_SECONDS = 5;
    static constexpr uint32_t NR_ROWS = CGameWork::NR_EVENTS;
    static constexpr uint32_t RESULT_LAMP = 30;

    static constexpr uint32_t LAYER_RECORD_IN = 2;
    static constexpr uint32_t LAYER_RECORD = 3;
    static constexpr uint32_t LAYER_RECORD_OUT = 4;
    static constexpr uint32_t LAYER_FRAME_IN = 5;
    static constexpr uint32_t LAYER_FRAME = 6;
    static constexpr uint32_t LAYER_FRAME_OUT = 7;

    CTotalResult();

    bool start() override;
    bool update(float timeTick) override;
    void release() override;

    State getState() const { return m_state; }
    const CTotalResultEntry& getRow(uint32_t i) const {
        ZQ_ASSERT(i < NR_ROWS, "row out of range");
        return m_rows[i];
    }
    // The row's value as the screen shows it ("" while hidden or for a row without a value).
    std::string getShownValue(uint32_t i) const;

private:
    bool onCreate() override;
    void renderOver() override;
    bool recordRowsEnded() const;
    void playRecordRows(uint32_t layer, bool loop);
    bool confirmed() const;
    static void drawFrame(const CDldCellInfo& info, void* user);
    void drawRows(const CDldCellInfo& info);

    CDldElement* m_pFrame = nullptr;
    CDldElement* m_pRows[NR_ROWS] = {};
    CTotalResultEntry m_rows[NR_ROWS] = {};
    // Each row's value (with its event's unit) and its place from the fourth on.
    CTotalResultScore m_values[NR_ROWS];
    CTotalResultScore m_places[NR_ROWS];
    State m_state = State::WAIT_UPLOAD;
    bool m_valuesShown = false;
};
