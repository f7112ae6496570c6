// CUploadResult: after the tenth event with network ranking on, the player is asked whether to
// send the results (5 s, sending is the default). Sending shows its progress and then whether
// the server took them: accepted goes on to the total result; a failure or a refusal goes to
// the thanks after ten events, else to the game over. Sending waits no longer than the ranking
// time-out (and a second); then it counts as failed.
#pragma once

#include "dorvanex/play/RankingStore.h"
#include "dorvanex/screens/CScreen.h"
#include "dorvanex/screens/ScreenRows.h"

#include <cstdint>

class CDldElement;

class CUploadResult : public CScreen {
public:
    enum class State : int32_t {
        ASK_INTRO = 0,
        ASK = 1,
        ASK_TO_SEND = 2,
        ASK_TO_KEEP = 3,
        ASK_CONFIRMED = 4,
        SEND_INTRO = 10,
        SENDING = 11,
        SEND_END = 12,
        RESULT_INTRO = 20,
        RESULT = 21,
        RESULT_CONFIRMED = 22,
    };
    enum Selection : int32_t { SEND = 0, KEEP = 1 };
    static constexpr int32_t LIMIT_SECONDS = 5;
    static constexpr int32_t STATUS_OK = 200;

    // Message layers of the upload layout.
    static constexpr uint32_t LAYER_SEND_INTRO = 3;
    static constexpr uint32_t LAYER_SENDING = 4;
    static constexpr uint32_t LAYER_SEND_END = 5;
    static constexpr uint32_t LAYER_KEEP_CHOSEN = 6;
    static constexpr uint32_t LAYER_SEND_CHOSEN = 7;
    static constexpr uint32_t LAYER_FAILED_IN = 8;
    static constexpr uint32_t LAYER_FAILED = 9;
    static constexpr uint32_t LAYER_FAILED_OUT = 10;
    static constexpr uint32_t LAYER_ASK_KEEP = 14;
    static constexpr uint32_t LAYER_ASK_SEND = 15;
    static constexpr uint32_t LAYER_TO_SEND = 16;
    static constexpr uint32_t LAYER_TO_KEEP = 17;
    static constexpr uint32_t LAYER_SENT_IN = 18;
    static constexpr uint32_t LAYER_SENT = 19;
    static constexpr uint32_t LAYER_SENT_OUT = 20;
    static constexpr uint32_t LAYER_ASK_INTRO = 21;
    static constexpr uint32_t LAYER_CURSOR_ASK = 0;
    static constexpr uint32_t LAYER_CURSOR_RESULT = 1;
    // The background task's layers: looping behind the question, once when leaving.
    static constexpr uint32_t BACKGROUND_ASK = background_layer::UPLOAD;
    static constexpr uint32_t BACKGROUND_LEAVE = background_layer::UPLOAD_LEAVE;

    CUploadResult();

    bool start() override;
    bool update(float timeTick) override;
    void release() override;

    State getState() const { return m_state; }
    int32_t getSelection() const { return m_selection; }
    int32_t getStatus() const { return m_status; }
    int32_t getNext() const { return m_next; }

private:
    bool onCreate() override;
    void renderOver() override;
    void updateAsk();
    void updateResult();
    // Thanks after all ten events, else the game over.
    static int32_t endChapter();
    void startLimit();
    bool limitEnded() const;

    CDldElement* m_pMessage = nullptr;
    CDldElement* m_pCursor = nullptr;
    State m_state = State::ASK_INTRO;
    int32_t m_selection = SEND;
    int32_t m_status = 0;
    // Since the upload was asked for.
    RankingWait m_sendWait;
    int32_t m_next = chapterNumber(ChapterId::TOTAL_RESULT);
};
