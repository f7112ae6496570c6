// The 100 m's heads-up: its elements, the result board's and the place medal's draw callbacks,
// the marks and the tap prompts.
#include "dorvanex/events/track/100m/C100MHud.h"
#include "dorvanex/dld/CDldFile.h"
#include "dorvanex/event/CPlayerBase.h"
#include "dorvanex/event/CResultScore.h"
#include "dorvanex/event/HudLayouts.h"

using namespace sprint100m;
using namespace track_race;

namespace {

// These values index the CALLBACKS array in callbacks(), so the two must keep the same order: 0 is
// no callback, 1 the panel, 2 trackSkipCell, 3 the result board and 4 the medal.
enum Callback : uint32_t { NONE, PANEL, EMPTY, RESULT, MEDAL };

// {file (0 to 4), layer, priority, draw callback} by element.
constexpr CTrackHud::Element ELEMENTS[NR_ELEMENTS] = {
    {PANEL_FILE, 77, 19, PANEL},
    {0, 30, 19, NONE},
    {1, 23, 18, NONE},
    {1, 10, 18, NONE},
    {2, 61, 18, EMPTY},
    {RESULT_FILE, 16, 19, RESULT},
    {RESULT_FILE, 16, 20, MEDAL},
    {3, 9, 19, NONE},
    {2, 77, 18, NONE},
    {2, 77, 18, NONE},
    {2, 77, 17, NONE},
    {2, 77, 17, NONE},
    {2, 77, 18, NONE},
};

// Cells the callbacks look for.
constexpr uint32_t CELL_ROW_PLACES = 12;
// Result board cells come in groups of four, one cell per row: cell / 4 is the group and cell % 4
// the row. Cells 12–15 form group 3 (the places) and cells 28–31 form group 7 (the medals).
constexpr uint32_t CELL_MEDALS = 28;
constexpr uint32_t GLYPH_ROW_HEIGHT = 0;
constexpr uint32_t GLYPH_ICON_SIZE = 8;
constexpr uint32_t GLYPH_LABEL_SIZE = 24;
constexpr uint32_t GLYPH_ROW = 49;
constexpr uint32_t GLYPH_MEDALS = 51;
constexpr uint32_t GLYPH_PORTRAITS = 52;
// The runners' labels, stacked: player 1, player 2, computer.
constexpr uint32_t GLYPH_LABELS = 65;
constexpr uint32_t PORTRAIT_COLUMNS = 3;
constexpr uint32_t MEDAL_COLUMNS = 3;
constexpr uint32_t MEDAL_ROWS = 2;
constexpr uint32_t MEDAL_LAYER_HIDDEN = 21;

// The medal cell {column, row} of a place.
constexpr uint32_t MEDAL_CELL[NR_LANES][2] = {{0, 0}, {2, 0}, {0, 1}, {1, 1}};

// Draws the sub-cell (column, row) of a glyph cut into cells of width x height.
void drawGlyphPart(const CDldFile& file, const uint32_t glyph, const uint32_t column,
                   const uint32_t row, const uint16_t width, const uint16_t height,
                   const CDldCellInfo& info) {
    // The offset is the cell index times the cell size. Example: column 2, row 1 of 40×30 cells
    // starts at (80, 30).
    trackDrawCellPart(file, glyph, column * width, row * height, width, height, info);
}

} // namespace

C100MHud::C100MHud(const bool battle) : CTrackHud(battle, HUD_TABLE) {}

C100MHud::~C100MHud() = default;

std::span<const CTrackHud::Element> C100MHud::elements() const {
    return ELEMENTS;
}

// The order must match the Callback enum.
std::span<const CDldCellCallback> C100MHud::callbacks() const {
    static constexpr CDldCellCallback CALLBACKS[] = {nullptr, panelCallback, trackSkipCell,
                                                     resultCallback, medalCallback};
    return CALLBACKS;
}

void C100MHud::showMarks() {
    play(element::PANEL_INTRO, isBattle() ? layer::INTRO_BATTLE : layer::INTRO_SINGLE,
         SlotEnd::STOP);
    // One call for both runners: in each half of the split.
    play(element::PROMPT_1, layer::MARKS, SlotEnd::LOOP, true);
}

void C100MHud::showTapPrompts() {
    if (isBattle()) {
        play(element::PROMPT_1, layer::TAP_P1, SlotEnd::LOOP);
        play(element::PROMPT_2, layer::TAP_P2, SlotEnd::LOOP);
    } else {
        play(element::PROMPT_1, layer::TAP_SINGLE, SlotEnd::LOOP);
    }
}

bool C100MHud::placeByResultFrame(const CDldCellInfo& info) {
    const uint32_t i = info.cell % 4;
    // Rows that are not shown are skipped, such as rows 2 and 3 in battle. Cells 12–15 place row
    // i's time and report true. Cells 28–31 in player 1's row record where the place mark goes.
    if (i >= (isBattle() ? 2 : NR_LANES)) {
        return false;
    }
    const HudPlace place = getHudPlace(*info.matrix);
    if (info.cell >= CELL_ROW_PLACES && info.cell < CELL_ROW_PLACES + 4) {
        placeHudScore(getResultScore(TIMES, i), info);
        return true;
    }
    if (info.cell >= CELL_MEDALS && info.cell < CELL_MEDALS + 4 && m_view.places[i].lane == 0) {
        setPlaceMarkAt(place.x, place.y);
    }
    return false;
}

void C100MHud::resultCallback(const CDldCellInfo& info, void* const user) {
    auto* const self = from<C100MHud>(user);
    const Sprint100mHudView& race = self->m_view;
    const bool battle = self->isBattle();
    const CDldFile* const file = self->file(RESULT_FILE);
    if (file == nullptr) {
        return;
    }
    const uint32_t rows = battle ? 2 : NR_LANES;
    const uint32_t cell = info.cell;
    const uint32_t i = cell % 4;
    const uint32_t group = cell / 4;
    // Groups 1, 4 and 5 and every cell from 32 up are drawn whatever the row. For example, cell 22
    // (group 5) still draws in battle, through the default branch.
    const bool perRow = cell < 32 && group != 1 && group != 4 && group != 5;
    if (perRow && i >= rows) {
        return;
    }
    const PlaceRow& row = race.places[i];
    CDldCell size;
    switch (group) {
    case 0: { // the row plates; player 1's row of the single-mode board takes the highlighted
              // plate, which lies a row's height further down the art
        CDldCell first;
        if (readHudCell(file, GLYPH_ROW, size)) {
            const uint32_t shift =
                !battle && row.lane == 0 && readHudCell(file, GLYPH_ROW_HEIGHT, first)
                    ? first.height
                    : 0;
            trackDrawCellPart(*file, GLYPH_ROW, 0, shift, size.width, size.height, info);
        }
        return;
    }
    case 2: // the runners' portraits
        if (readHudCell(file, GLYPH_ICON_SIZE, size)) {
            const int32_t c = race.characters[static_cast<uint32_t>(row.lane) % NR_LANES];
            // Portraits sit three to a row. Example: character 4 uses column 1, row 1.
            const uint32_t character = CPlayerBase::characterIndex(c);
            drawGlyphPart(*file, GLYPH_PORTRAITS, character % PORTRAIT_COLUMNS,
                          character / PORTRAIT_COLUMNS, size.width, size.height, info);
        }
        return;
    case 3: // the result rows' places
        self->placeByResultFrame(info);
        return;
    case 6: // whose row it is: player 1, player 2, a computer runner
        if (readHudCell(file, GLYPH_LABEL_SIZE, size)) {
            // Label row 0 is player 1, row 1 is player 2 (battle only), and row 2 is every other
            // runner.
            const uint32_t which = row.lane == 0 ? 0 : (row.lane == 1 && battle ? 1 : 2);
            drawGlyphPart(*file, GLYPH_LABELS, 0, which, size.width, size.height, info);
        }
        return;
    case 7: { // the medals
        CDldCell medals;
        if (!readHudCell(file, GLYPH_MEDALS, medals)) {
            return;
        }
        // A place outside 0–3 shows the fourth medal. A tie gives every row the first-place medal.
        // In a lost single race, the winner's row uses column 1, row 0 instead of the usual
        // first-place cell.
        int32_t place = row.place >= 0 && row.place < 4 ? row.place : 3;
        const bool lostSingle = !battle && !race.player1Won;
        uint32_t column = MEDAL_CELL[place][0];
        uint32_t line = MEDAL_CELL[place][1];
        if (race.tie) {
            place = 0;
            column = MEDAL_CELL[0][0];
            line = MEDAL_CELL[0][1];
        } else if (lostSingle && place == 0) {
            column = 1;
            line = 0;
        }
        // Called here for its side effect: medal cells fall in 28–31, so player 1's mark position
        // is recorded even when nothing is drawn.
        self->placeByResultFrame(info);
        if (row.lane == 0 && info.layer == MEDAL_LAYER_HIDDEN) {
            return;
        }
        // The medal sheet is split into 3×2 cells. Example: a 120×80 sheet gives 40×40 medals.
        drawGlyphPart(*file, GLYPH_MEDALS, column, line,
                      static_cast<uint16_t>(medals.width / MEDAL_COLUMNS),
                      static_cast<uint16_t>(medals.height / MEDAL_ROWS), info);
        return;
    }
    default:
        // The remaining groups are drawn as laid out.
        trackDrawCell(*file, info);
        return;
    }
}

void C100MHud::medalCallback(const CDldCellInfo& info, void* const user) {
    const auto* const self = from<C100MHud>(user);
    const CDldFile* const file = self->file(RESULT_FILE);
    CDldCell medals;
    if (file == nullptr || !readHudCell(file, GLYPH_MEDALS, medals)) {
        return;
    }
    int32_t place = 3;
    // Takes player 1's row, falling back to the fourth medal when none is found or its place is
    // out of range. Unlike the board's medals, no tie or loss substitution is made here.
    for (const PlaceRow& row : self->m_view.places) {
        if (row.lane == 0) {
            place = row.place >= 0 && row.place < 4 ? row.place : 3;
        }
    }
    drawGlyphPart(*file, GLYPH_MEDALS, MEDAL_CELL[place][0], MEDAL_CELL[place][1],
                  static_cast<uint16_t>(medals.width / MEDAL_COLUMNS),
                  static_cast<uint16_t>(medals.height / MEDAL_ROWS), info);
}
