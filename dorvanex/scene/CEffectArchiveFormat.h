// The effect archive (".eff"), shared by its reader (CPmEffectSet::readArchive) and its writer
// (tools/effectset). The container is the framework archive (ZqArcFile); its members are told
// apart by the ends of their names:
//
//   "*.png"   an image, made into a texture named as the member (at most MAX_IMAGES, each
//             under MAX_IMAGE_SIZE bytes)
//   "*.pmtb"  the particle texture list ("PMT0"); the last one counts. Its texture names are
//             the image members' names.
//   "*.pmdb"  the effect description ("PMD0"); the last one counts. Its texture-list name is
//             the list member's name.
//
// Both the list and the description are at least MIN_TABLE_SIZE bytes: each load writes a
// program-wide counter into the 32-bit word at COUNTER_OFFSET, so that the engine tells every
// loaded copy apart. Members with other names are ignored.
#pragma once

#include <cstdint>

namespace effect_archive {

constexpr uint32_t MAX_IMAGES = 16;
constexpr uint32_t MAX_IMAGE_SIZE = 4u * 1024u * 1024u;
constexpr uint32_t COUNTER_OFFSET = 4;
constexpr uint32_t MIN_TABLE_SIZE = 8;
constexpr char16_t IMAGE_SUFFIX[] = u".png";
constexpr char16_t LIST_SUFFIX[] = u".pmtb";
constexpr char16_t DESCRIPTION_SUFFIX[] = u".pmdb";

} // namespace effect_archive
