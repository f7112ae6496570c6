// The pole vault's pieces of the data set: the gymnasium (a wooden floor, the runway along +x
// from x -1700 to the plant box at x 600, two uprights and a crossbar beyond it, the landing
// mat to x 2100 and the walls) with its textured surfaces; the button-sequence panel (layout
// 79: the time bar's end, middle and front cells, across in single mode and upright in battle);
// the button marks in the shared button layout (56); and the attract demo's recorded input of
// the event. Plain data for the builder.
#pragma once

#include "tools/dataset/DataSetBuilder.h"

namespace dldw {
struct Layout;
}

#include <cstdint>
#include <vector>

namespace zqds {

struct Canvas;

// The member of a row the vault shapes (the hall model and its surface textures, the panel
// layout and its art); empty for every other row.
// True for the rows makeVaultMember makes.
bool isVaultRow(uint32_t row);
std::vector<uint8_t> makeVaultMember(uint32_t row);

// The button marks live in the button layout, whose layers 1 to 4 other events also use for
// their prompts: the marks add their own tracks (cell 0 over frames the layers already have,
// so no layer's length changes) and their glyph sheet (cell 5, button 2, then 1 and 0 to its
// right). Their art takes the atlas's caption slots from VAULT_MARK_SLOTS_FROM on, so the
// layout may hold fewer captions than that.
constexpr uint32_t VAULT_MARK_SLOTS_FROM = 43;
void addVaultMarks(dldw::Layout& layout);
// The pole vault's rank rows of the result layout (42): layer 32, the rank strip (cell 55) at
// the layer's origin, where the event places it; the strip is cut to the row's place as it
// draws.
void addVaultRankRows(dldw::Layout& layout);
void drawVaultMarkArt(Canvas& atlas);

// Where a caption of the button layout stands: battle's prompts of each vaulter in the middle
// of that vaulter's half of the split screen, every other caption where it was.
struct VaultPlace {
    int32_t x, y;
};
VaultPlace placeVaultPrompt(uint32_t layoutRow, uint32_t layer, VaultPlace centre);
// Replaces the event's demo recording in the loose files by the vault's own.
void addVaultDemo(std::vector<LooseFile>& out);

} // namespace zqds
