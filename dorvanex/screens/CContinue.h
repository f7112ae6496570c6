// CContinue: after the credit's tickets are used up, ten seconds to continue. Button 1 with the
// continue price paid goes back to the event select; any other button runs the count a second
// faster; coins start the count again. Without a continue the play goes on to the game over
// (battle), the upload (network ranking on) or the total result.
#pragma once

#include "dorvanex/screens/CScreen.h"

#include <cstdint>

class CDldElement;
class CDldLayer;
struct CDldCellInfo;

class CContinue : public CScreen {
public:
    enum class State : int32_t { INTRO = 0, INTRO_ENDED = 1, COUNTING = 2, LEAVE = 3, LEAVING = 4 };
    enum class DigitPhase : int32_t { IDLE = 0, NEW_DIGIT = 1, ANIMATING = 2, WAITING = 3 };
    static constexpr float COUNT_MS = 10000.0f;
    static constexpr int32_t NO_DIGIT = 10;

    static constexpr uint32_t LAYER_FRAME_IN = 0;
    static constexpr uint32_t LAYER_FRAME = 2;
    static constexpr uint32_t LAYER_DIGIT = 4;
    static constexpr uint32_t LAYER_FRAME_OUT = 6;

    CContinue();

    bool start() override;
    bool update(float timeTick) override;
    void release() override;

    State getState() const { return m_state; }
    float getRemaining() const { return m_remaining; }
    int32_t getDigit() const { return m_digit; }
    // Whether the next frame reads the presses.
    bool isInputEnabled() const { return m_inputEnabled; }
    // The digit's layer; null before start.
    CDldLayer* getDigitLayer() const;
    // The chapter a time-out goes to.
    int32_t getNext() const { return m_next; }

private:
    bool onCreate() override;
    void resetCount();
    void updateInput();
    void updateCount(float timeTick);
    void newDigit();
    static int32_t timeOutChapter();
    static void drawDigit(const CDldCellInfo& info, void* user);

    CDldElement* m_pFrame = nullptr;
    CDldElement* m_pDigit = nullptr;
    State m_state = State::INTRO;
    DigitPhase m_phase = DigitPhase::IDLE;
    float m_remaining = COUNT_MS;
    int32_t m_previousDigit = NO_DIGIT;
    int32_t m_digit = NO_DIGIT;
    bool m_inputEnabled = false;
    int32_t m_next = -1;
};
