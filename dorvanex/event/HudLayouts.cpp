/*
 * Finds HUD layouts and textures by manifest row, checking the chapter bank before the resident
 * bank. Cells are read with bounds checks, then drawn whole, shifted by multiples of their own
 * size, cut into a piece sized by the info's cell, or as one frame of a horizontal strip. A score
 * object can also be placed from a layout matrix's translation, x scale and alpha.
 */
#include "dorvanex/event/HudLayouts.h"

#include "dorvanex/dld/CDldDraw.h"
#include "dorvanex/dld/CDldFile.h"
#include "dorvanex/dld/CDldFormat.h"
#include "dorvanex/event/CScoreBase.h"
#include "dorvanex/scene/CResourceManager.h"
#include "zq/zq.h"

#include <algorithm>
#include <cmath>

// A chapter layout takes precedence over a resident one with the same row. The result is nullptr
// when there is no manager or neither bank has the row.
CDldFile* findHudLayout(const uint32_t row) {
    const CResourceManager* const manager = CResourceManager::getInstance();
    if (manager == nullptr) {
        return nullptr;
    }
    CDldFile* const chapter =
        manager->getLayout(static_cast<int32_t>(row), CResourceManager::BANK_CHAPTER);
    return chapter != nullptr
               ? chapter
               : manager->getLayout(static_cast<int32_t>(row), CResourceManager::BANK_RESIDENT);
}

ZqGlTexture* findHudTexture(const uint32_t row) {
    const CResourceManager* const manager = CResourceManager::getInstance();
    if (manager == nullptr) {
        return nullptr;
    }
    ZqGlTexture* const chapter =
        manager->getTexture(static_cast<int32_t>(row), CResourceManager::BANK_CHAPTER);
    return chapter != nullptr
               ? chapter
               : manager->getTexture(static_cast<int32_t>(row), CResourceManager::BANK_RESIDENT);
}

// On a null file, invalid tables or a cell index past the count, out is left untouched and false
// is returned.
bool readHudCell(const CDldFile* const file, const uint32_t cell, CDldCell& out) {
    if (file == nullptr || !file->getTables().isValid() ||
        cell >= file->getTables().getCellCount()) {
        return false;
    }
    out = file->getTables().getCell(cell);
    return true;
}

ZqGlTexture* getHudCellTexture(const CDldFile& file, const CDldCell& cell) {
    // A texture field with the CELL_NO_TEXTURE bit set yields nullptr instead of a lookup.
    return (cell.texture & dldfmt::CELL_NO_TEXTURE) != 0 ? nullptr : file.getTexture(cell.texture);
}

void drawHudCellShifted(const CDldFile& file, const CDldCellInfo& info, const uint32_t source,
                        const int32_t across, const int32_t down) {
    CDldCell cell;
    if (!readHudCell(&file, source, cell)) {
        return;
    }
    // 64-bit arithmetic keeps the shift from overflowing. For example, x = 100, width = 20 and
    // across = 3 give 160. Anything outside 0 to 65535 is skipped because the cell stores 16-bit
    // positions.
    const int64_t x = cell.x + static_cast<int64_t>(across) * cell.width;
    const int64_t y = cell.y + static_cast<int64_t>(down) * cell.height;
    if (x < 0 || y < 0 || x > 0xFFFF || y > 0xFFFF) {
        return;
    }
    cell.x = static_cast<uint16_t>(x);
    cell.y = static_cast<uint16_t>(y);
    dldDrawCell(file, cell, *info.info, *info.matrix, info.clip);
}

void drawHudCellPart(const CDldFile& file, const CDldCellInfo& info, const uint32_t source,
                     const uint32_t column, const uint32_t row) {
    CDldCell from;
    CDldCell size;
    if (!readHudCell(&file, source, from) || !readHudCell(&file, info.cell, size)) {
        return;
    }
    // The source cell gives the origin and info.cell gives the piece size. For example, a size
    // width of 18 and column 2 move x by 36.
    from.x = static_cast<uint16_t>(from.x + column * size.width);
    from.y = static_cast<uint16_t>(from.y + row * size.height);
    from.width = size.width;
    from.height = size.height;
    dldDrawCell(file, from, *info.info, *info.matrix, info.clip);
}

void drawHudStripFrame(const CDldFile& file, const CDldCellInfo& info, const uint32_t strip,
                       const uint32_t frames, const uint32_t frame) {
    CDldCell cell;
    if (frames == 0 || !readHudCell(&file, strip, cell)) {
        return;
    }
    // The strip's width is split evenly into frames, and a frame past the end shows the last one.
    // For example, width 336 with 6 frames gives 56 each, so frame 9 draws frame 5 at x + 280.
    const auto width = static_cast<uint16_t>(cell.width / frames);
    cell.x = static_cast<uint16_t>(cell.x + width * std::min(frame, frames - 1));
    cell.width = width;
    dldDrawCell(file, cell, *info.info, *info.matrix, info.clip);
}

HudPlace getHudPlace(const ZqMatrix& matrix) {
    HudPlace place;
    place.x = matrix._41;
    place.y = matrix._42;
    // The x scale is the length of the matrix's first row in x and y, so a scale of 2 rotated by
    // any angle still gives 2. The translation is read from _41 and _42.
    place.scaleX = std::sqrt(matrix._11 * matrix._11 + matrix._12 * matrix._12);
    return place;
}

void placeHudScore(CScoreBase* const score, const CDldCellInfo& info, const float scale) {
    if (score == nullptr) {
        return;
    }
    const HudPlace place = getHudPlace(*info.matrix);
    // The score gets a uniform scale: the matrix's x scale times the caller's factor, applied to
    // both axes.
    score->setPosition(place.x, place.y);
    score->setScale(place.scaleX * scale, place.scaleX * scale);
    score->setAlpha(info.info->alpha);
}
