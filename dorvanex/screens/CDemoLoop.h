// CDemoLoop: the attract demo. It plays the next event of the demo rotation with its recorded
// input (the event's director, driven from here, at difficulty 2 and the attract volumes), then
// a ranking board (the network's when network ranking is on, else the cabinet's), then the
// warning again. A coin leaves for the title within the frame, a start with credit for mode
// select. The play state's demo flag is set for the chapter's whole life.
#pragma once

#include "dorvanex/flow/CSequence.h"
#include "dorvanex/flow/ChapterId.h"
#include "dorvanex/screens/ScreenRows.h"

#include <cstdint>
#include <memory>

class CDldElement;
class CDldElementList;
class CGameDirector;
class CRankingBase;

class CDemoLoop : public CSequence {
public:
    // The chapter object of an event chapter (the chapter table's rows); null when none.
    using DirectorFactory = std::unique_ptr<CSequence> (*)(int32_t chapter);
    enum class State : int32_t {
        EVENT = 0,
        EVENT_ENDED = 1,
        FADING_OUT = 2,
        FADING_IN = 3,
        BOARD = 4,
        LEAVE = 5,
    };
    static constexpr int32_t DEMO_DIFFICULTY = 2;
    static constexpr uint32_t FADE_MS = 500;
    static constexpr uint32_t LEAVE_FADE_MS = 100;
    static constexpr uint32_t LAYER_INSERT_COIN = background_layer::INSERT_COIN;
    static constexpr uint32_t LAYER_PRESS_START = background_layer::PRESS_START;

    explicit CDemoLoop(DirectorFactory makeDirector);
    ~CDemoLoop() override;

    bool create() override;
    bool load() override;
    bool isLoadFinished() override;
    bool start() override;
    bool update(float timeTick) override;
    void render(float timeTick) override;
    void release() override;

    State getState() const { return m_state; }
    uint32_t getEvent() const { return m_event; }
    const CRankingBase* getBoard() const { return m_pBoard.get(); }
    const CSequence* getDirector() const { return m_pDirector.get(); }

private:
    CGameDirector* director() const;
    // A coin or a start leaves at once; true when it did.
    bool updateInput();
    void noteCoins();
    void leave(int32_t chapter);

    std::unique_ptr<CSequence> m_pDirector;
    std::unique_ptr<CRankingBase> m_pBoard;
    CDldElementList* m_pList = nullptr;
    CDldElement* m_pPrompt = nullptr;
    State m_state = State::EVENT;
    uint32_t m_event = 0;
    int32_t m_savedDifficulty = 0;
    float m_normalSe = 1.0f;
    float m_normalBgm = 1.0f;
    bool m_coinSeen = false;
    bool m_promptIsStart = false;
    int32_t m_next = chapterNumber(ChapterId::WARNING);
};
