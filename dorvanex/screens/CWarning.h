// CWarning: the first screen of the attract loop: the warning picture, then the maker card,
// each faded in, held and faded out, then the title. Coins leave at once for the title, a start
// with enough credit for mode select; the screen shows the picture of the moment the player
// left until the fade covers it.
#pragma once

#include "dorvanex/flow/CSequence.h"
#include "dorvanex/flow/ChapterId.h"

#include <cstdint>

class CDldElement;
class CDldElementList;

class CWarning : public CSequence {
public:
    enum class State : int32_t {
        WARNING_IN = 0,
        WARNING = 1,
        WARNING_OUT = 2,
        MAKER_IN = 3,
        MAKER = 4,
        MAKER_OUT = 5,
        LEAVING = 6,
    };
    static constexpr uint32_t FADE_MS = 500;
    static constexpr float HOLD_MS = 2500.0f;
    static constexpr uint32_t LEAVE_FADE_MS = 1000;
    static constexpr uint32_t LEAVE_COVERED_FADE_MS = 50;

    CWarning() = default;
    ~CWarning() override;

    bool create() override;
    bool load() override { return true; }
    bool start() override;
    bool update(float timeTick) override;
    void render(float timeTick) override;
    void release() override;

    State getState() const { return m_state; }

private:
    void setState(State state);
    void updateInput();
    bool showsMaker() const;

    CDldElementList* m_pList = nullptr;
    CDldElement* m_pWarning = nullptr;
    CDldElement* m_pMaker = nullptr;
    State m_state = State::WARNING_IN;
    float m_time = 0.0f;
    bool m_inputEnabled = false;
    bool m_indicatorShown = true;
    // Which picture the leaving state keeps.
    bool m_leftOnMaker = false;
    int32_t m_next = chapterNumber(ChapterId::TITLE);
};
