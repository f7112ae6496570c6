// CTestInternetRanking (chapter 38): the four ranking requests issued by hand through the
// request layer, with what each answered. While it runs the ranking task stays inactive (it
// would otherwise use the same connection) and unchanged downloads are accepted, so that every
// "Get Rank" shows a table; both are restored at release.
//
// Player 1's buttons 0 and 2 move between the five lines, player 2's buttons 0 and 2 step the
// line's value, player 1's button 1 on "Start Request" starts the request. Names sent are
// random (1 to 8 letters), or one time in three a word the server refuses.
#pragma once

#include "dorvanex/devtest/CDevChapter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct RankingTransport;

class CTestInternetRanking : public CDevChapter {
public:
    enum class Line : int32_t { TYPE = 0, START = 1, GAME_ID = 2, SCORE = 3, COUNTRY = 4 };
    static constexpr int32_t NR_LINES = 5;
    enum class Type : int32_t { CHECK = 0, COMMIT = 1, GET = 2, TABOO = 3 };
    static constexpr int32_t NR_TYPES = 4;
    static constexpr int32_t SCORE_STEP = 100;
    static constexpr int32_t SCORE_MAX = 999900;
    static constexpr int32_t GET_ROWS = 23;

    // A name field of the server's (16 bytes, not necessarily terminated) as printed: at most
    // its 16 bytes, "***" when empty.
    static std::string printableName(const uint8_t* field);
    // The word sent in place of a random name one time in three: the server refuses it.
    static const char* refusedTestWord();

    CTestInternetRanking();
    ~CTestInternetRanking() override;
    CTestInternetRanking(const CTestInternetRanking&) = delete;
    CTestInternetRanking& operator=(const CTestInternetRanking&) = delete;

    int32_t getCursor() const { return m_cursor; }
    bool isWaiting() const { return m_waiting; }
    // The name the last request sent.
    const std::string& getSentName() const { return m_name; }

    void release() override;

private:
    bool onCreate() override;
    bool onUpdate(float timeTick) override;
    void compose() override;
    void stepValue(int32_t step);
    void startRequest();
    void pollRequest();
    std::string randomName() const;
    void composeCommit(int32_t y);
    void composeGet(int32_t y);

    int32_t m_cursor = 0;
    Type m_type = Type::CHECK;
    int32_t m_gameId = 1;
    int32_t m_score = 0;
    int32_t m_country = 1;

    RankingTransport* m_transport = nullptr;
    // The transport this chapter opened itself when the ranking task has none.
    std::unique_ptr<RankingTransport> m_ownTransport;
    bool m_waiting = false;
    bool m_done = false;
    // What the request was, and what it answered.
    Type m_sentType = Type::CHECK;
    int32_t m_sentGameId = 1;
    int32_t m_sentScore = 0;
    int32_t m_sentCountry = 1;
    std::string m_name;
    bool m_started = false;
    int32_t m_result = 0;
    uint32_t m_error = 0;
    uint32_t m_status = 0;
    std::vector<uint8_t> m_image;
};
