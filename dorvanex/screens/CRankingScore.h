// The scores of the front-end's boards: CRankingScore is a ranking row's score (layouts 159
// and 161), CTotalResultScore a value or a place on the total result (layout 154). Both format
// like every event score (CScoreAdvanced: the event's kind decides two decimals or a whole
// number) from their board's own digit cells, and show the event's unit behind the value from
// the result scores' unit strip (layout 42), as the event itself showed it. Main thread only;
// they draw through the layout player's queues at the priority given (the board's layer).
#pragma once

#include "dorvanex/event/CResultScore.h"

class CDldFile;

class CRankingScore : public CScoreAdvanced {
public:
    // The glyphs from the board's name sheet (cell 10 the glyph size, cell 35 its origin, 8
    // glyphs to a row: the digits from glyph 27, the minus at 26, a blank at 37) and its point
    // cell, then the unit frames. False, drawing nothing, when the layout or a cell is
    // missing; the unit art alone may be missing (no unit is drawn then).
    bool createFromLayout(CDldFile* layout);
    bool createUnitFrames() override;
};

class CTotalResultScore : public CScoreAdvanced {
public:
    // The glyphs from the total result's digit cells 0-9 and its point cell (which also stands
    // for the apostrophe, the minus and the blank, never shown there), then the unit frames.
    // False, drawing nothing, when the layout or a cell is missing.
    bool createFromLayout(CDldFile* layout);
    bool createUnitFrames() override;
};
