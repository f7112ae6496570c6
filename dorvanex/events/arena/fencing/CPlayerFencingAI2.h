// CPlayerFencingAI2: the computer fencer of a single-mode bout, always player 2 (on the +x
// side: its STEP_MINUS advances, its STEP_PLUS retreats). Each frame of the bout a score rule
// (advance, retreat or lunge by the score and the distance) and a reaction rule (escape,
// parry or counter by the opponent's action) ask for states through the fencer's guards,
// tuned by the play state's difficulty and the character's row of the duel AI table. It never
// advances closer than the judging distance. Random numbers are the game generator's.
#pragma once

#include "dorvanex/events/arena/fencing/CPlayerFencing2.h"

#include <cstdint>

class CPlayerFencingAI2 : public CPlayerFencing2 {
public:
    // The tuning of a difficulty (any other than 1 to 4 plays as 2).
    struct Tuning {
        int32_t attack;
        int32_t moveModulus;
        int32_t react;
        int32_t counter;
        int32_t escape;
    };
    static Tuning tuningFor(int32_t difficulty);

    CPlayerFencingAI2(int32_t character, CDirector* director, const Clock* clock,
                      Listener* listener, uint8_t playerNo);

    void decideAction(float dt) override;
    float limitStepLeft(float d) const override;

    const Tuning& getTuning() const { return m_tuning; }
    float getApproachChance() const { return m_approach; }
    float getAiColumn1() const { return m_column1; }
    float getAiColumn2() const { return m_column2; }
    // The two rules, for the tests.
    void scoreRule();
    void reactionRule();

private:
    // The bodies within the judging distance.
    bool isNear() const;

    float m_approach = 0.0f;
    // Columns 1 and 2 of the duel AI row; fencing does not read them.
    float m_column1 = 0.0f;
    float m_column2 = 0.0f;
    Tuning m_tuning{};
};
