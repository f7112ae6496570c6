// The 110 m's heads-up: its elements, the result table's and the place mark's draw callbacks,
// the tap and jump prompts and both players' false starts.
#include "dorvanex/events/track/hurdles/C110MHud.h"

#include "dorvanex/dld/CDldFile.h"
#include "dorvanex/event/CHudSlots.h"
#include "dorvanex/event/CPlayerBase.h"
#include "dorvanex/event/CResultScore.h"
#include "dorvanex/event/HudLayouts.h"

using namespace hurdles110;
using namespace track_race;

namespace {

// These values are the fourth field of each ELEMENTS entry and index the CALLBACKS array in
// callbacks(), so the two must stay in the same order.
enum Callback : uint32_t { NONE, PANEL, RESULT, PLACE };

// {file, first layer, priority, draw callback} by element.
constexpr CTrackHud::Element ELEMENTS[element::COUNT] = {
    {fileOf(LayoutFile::PANEL), 0, 3, PANEL},     {fileOf(LayoutFile::CAPTION), 30, 3, NONE},
    {fileOf(LayoutFile::CAPTION), 30, 3, NONE},   {fileOf(LayoutFile::PANEL), 61, 2, NONE},
    {fileOf(LayoutFile::PROMPT), 23, 2, NONE},    {fileOf(LayoutFile::PROMPT), 22, 2, NONE},
    {fileOf(LayoutFile::RESULT), 16, 19, RESULT}, {fileOf(LayoutFile::RESULT), 28, 20, NONE},
    {fileOf(LayoutFile::RESULT), 28, 20, PLACE},  {fileOf(LayoutFile::PANEL), 61, 2, NONE},
    {fileOf(LayoutFile::PANEL), 61, 2, NONE},     {fileOf(LayoutFile::PANEL), 61, 1, NONE},
    {fileOf(LayoutFile::PANEL), 61, 1, NONE},
};

// In a battle each player's tap and jump prompt layers (the prompt elements are the race
// table's).
constexpr PlayerSlots TAP_LAYERS{layer::TAP_P1, layer::TAP_P2};
constexpr PlayerSlots JUMP_LAYERS{layer::JUMP_P1, layer::JUMP_P2};

// Cells the callbacks look for: the result table's groups of four (one a row) and the art they
// cut from.
constexpr uint32_t CELL_PLACE = 28;
constexpr uint32_t CELL_TIMES = 12;
constexpr uint32_t CELL_ROW_HEIGHT = 0;
constexpr uint32_t CELL_ROW = 49;
constexpr uint32_t CELL_PLACES = 51;
constexpr uint32_t CELL_PORTRAITS = 52;
constexpr uint32_t CELL_LABELS = 65;
constexpr uint32_t CELL_SHEET_SIZE = 8;
constexpr uint32_t CELL_LABEL_SIZE = 24;
// A result cell number splits into a group (cell / 4) and a row (cell % 4). For example, cell 14
// is group 3 (times), row 2.
constexpr uint32_t CELLS_PER_GROUP = 4;
constexpr uint32_t PORTRAIT_COLUMNS = 3;

} // namespace

C110MHud::C110MHud(const bool battle) : CTrackHud(battle, HUD_TABLE) {}

C110MHud::~C110MHud() = default;

std::span<const CTrackHud::Element> C110MHud::elements() const {
    return ELEMENTS;
}

std::span<const CDldCellCallback> C110MHud::callbacks() const {
    // The array is static, so the returned span stays valid after the call. nullptr at index NONE
    // means no callback.
    static constexpr CDldCellCallback CALLBACKS[] = {nullptr, panelCallback, resultCallback,
                                                     placeCallback};
    return CALLBACKS;
}

void C110MHud::showTapPrompt(const uint32_t player) {
    // In single mode the fixed single layer is used. In a battle each player gets its own layer on
    // its own prompt element.
    play(HUD_TABLE.prompts.of(player), isBattle() ? TAP_LAYERS.of(player) : layer::TAP_SINGLE,
         SlotEnd::LOOP);
}

void C110MHud::showJumpPrompt(const uint32_t player) {
    play(HUD_TABLE.prompts.of(player), isBattle() ? JUMP_LAYERS.of(player) : layer::JUMP_SINGLE,
         SlotEnd::LOOP);
}

void C110MHud::showBothFouls() {
    // Both captions play at once with the SHARED flag, one for each player's foul.
    play(element::CAPTION, layer::FOUL_P1, SlotEnd::HIDE, SHARED);
    play(element::CAPTION_2, layer::FOUL_P2, SlotEnd::HIDE, SHARED);
}

void C110MHud::drawPlace(const CDldCellInfo& info, const int32_t p, const bool lost) const {
    const CDldFile* const result = file(fileOf(LayoutFile::RESULT));
    CDldCell sheet;
    // A missing result file or places cell draws nothing.
    if (result == nullptr || !readHudCell(result, CELL_PLACES, sheet)) {
        return;
    }
    // The sheet: three marks a line, first, first-lost and second above, fourth and third below.
    const uint32_t w = sheet.width;
    // The sheet is cut into thirds across and halves down. p 0 and 1 come from the top half and p
    // 2 and 3 from the bottom. For example, with w 300 and h 200, p 3 cuts a 100 by 100 piece at x
    // 100, y 100. p 2 falls to the default case and uses x 0.
    const uint32_t h = sheet.height;
    uint32_t x = 0;
    switch (p) {
    case 0:
        x = lost ? w / 3 : 0;
        break;
    case 1:
        x = 2 * w / 3;
        break;
    case 3:
        x = w / 3;
        break;
    default:
        break;
    }
    trackDrawCellPart(*result, CELL_PLACES, x, p < 2 ? 0 : h / 2, w / 3, h / 2, info);
}

void C110MHud::placeCallback(const CDldCellInfo& info, void* const user) {
    const auto* const self = from<C110MHud>(user);
    if (info.cell != CELL_PLACE) {
        return;
    }
    // player1Place is 1 to 4, so place 2 becomes p 1. Before player 1 has a place (0), mark 3 is
    // used. lost is set whenever runner 0 is not the first finisher.
    const int32_t place = self->m_view.player1Place;
    self->drawPlace(info, place > 0 ? place - 1 : 3, self->m_view.finishers[0] != 0);
}

bool C110MHud::placeByResultFrame(const CDldCellInfo& info) {
    const uint32_t r = info.cell % CELLS_PER_GROUP;
    // Rows beyond the mode's count (two in a battle) are neither placed nor drawn.
    if (r >= (isBattle() ? 2 : NR_ROWS)) {
        return false;
    }
    const HudPlace place = getHudPlace(*info.matrix);
    // Time cells 12 to 15 get row r's score from the TIMES table. Only this case returns true.
    if (info.cell >= CELL_TIMES && info.cell < CELL_TIMES + CELLS_PER_GROUP) {
        placeHudScore(getResultScore(TIMES, r), info);
        return true;
    }
    // On player 1's row of place cells 28 to 31, the cell's position is stored for the place mark.
    // Drawing is left to the caller.
    if (info.cell >= CELL_PLACE && info.cell < CELL_PLACE + CELLS_PER_GROUP &&
        static_cast<int32_t>(r) == m_view.player1Place - 1) {
        setPlaceMarkAt(place.x, place.y);
    }
    return false;
}

void C110MHud::resultCallback(const CDldCellInfo& info, void* const user) {
    auto* const self = from<C110MHud>(user);
    const HurdlesHudView& race = self->m_view;
    const bool battle = self->isBattle();
    const CDldFile* const result = self->file(fileOf(LayoutFile::RESULT));
    if (result == nullptr) {
        return;
    }
    const uint32_t cell = info.cell;
    const uint32_t group = cell / CELLS_PER_GROUP;
    const uint32_t rows = battle ? 2 : NR_ROWS;
    const uint32_t r = cell % CELLS_PER_GROUP;
    // perRow covers cells 0 to 15 and 24 to 31, that is groups 0 to 3, 6 and 7. Groups 0, 2, 3, 6
    // and 7 skip rows past the mode's count. Group 1 and the other groups draw as they are.
    const bool perRow = cell <= 15 || (cell >= 24 && cell <= 31);
    if (perRow && (group == 0 || group == 2 || group == 3 || group >= 6) && r >= rows) {
        return;
    }
    // r is always below 4, so this index stays inside finishers. An open place reads -1, and the
    // portrait and label cases then draw nothing.
    const int32_t finisher = race.finishers[r];
    const int32_t p1Place = race.player1Place - 1;
    const bool p1Lost = race.finishers[0] != 0;
    CDldCell size;
    switch (group) {
    case 0: { // place rows; player 1's takes the highlighted plate, a row's height further down
        if (readHudCell(result, CELL_ROW, size)) {
            CDldCell first;
            const uint32_t shift = !battle && static_cast<int32_t>(r) == p1Place &&
                                           readHudCell(result, CELL_ROW_HEIGHT, first)
                                       ? first.height
                                       : 0;
            trackDrawCellPart(*result, CELL_ROW, 0, shift, size.width, size.height, info);
        }
        return;
    }
    case 2: // portraits
        if (finisher >= 0 && readHudCell(result, CELL_SHEET_SIZE, size)) {
            const uint32_t character = CPlayerBase::characterIndex(
                race.characters[static_cast<uint32_t>(finisher) % NR_ROWS]);
            trackDrawCellPart(*result, CELL_PORTRAITS, (character % PORTRAIT_COLUMNS) * size.width,
                              (character / PORTRAIT_COLUMNS) * size.height, size.width, size.height,
                              info);
        }
        return;
    case 3: // times
        self->placeByResultFrame(info);
        return;
    case 6: // runner labels, stacked in the art: player 1, player 2, computer
        if (finisher >= 0 && readHudCell(result, CELL_LABEL_SIZE, size)) {
            const uint32_t which = finisher == 0 ? 0 : (battle ? 1 : 2);
            trackDrawCellPart(*result, CELL_LABELS, 0, which * size.height, size.width, size.height,
                              info);
        }
        return;
    case 7: // place marks
        // This runs first so that player 1's place position is recorded. In single mode player 1's
        // row on the RESULT_SHOW layer is then left undrawn.
        self->placeByResultFrame(info);
        if (static_cast<int32_t>(r) == p1Place && !battle && info.layer == layer::RESULT_SHOW) {
            return;
        }
        if (battle) {
            // A drawn battle gives both rows mark 0 with its lost variant. Otherwise each row
            // shows its own place's mark.
            self->drawPlace(info, race.draw ? 0 : static_cast<int32_t>(r), race.draw);
        } else {
            self->drawPlace(info, static_cast<int32_t>(r), p1Lost);
        }
        return;
    default:
        // Any other group is drawn directly from the result file.
        trackDrawCell(*result, info);
        return;
    }
}
