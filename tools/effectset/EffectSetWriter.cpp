/*
 * Packs an effect's PNG images and its particle description text into one archive image. build
 * first checks the image count, names and sizes, then parses the text and demands one effect and
 * at most one texture list. Without a list it makes one naming every image; any list may name only
 * given images. The list and effect are renamed after stem, with the effect pointing at the list,
 * and are serialized after the images into ZqArcWriter::build.
 */
#include "tools/effectset/EffectSetWriter.h"

#include "dorvanex/scene/CEffectArchiveFormat.h"
#include "tools/arc/ZqArcWriter.h"
#include "tools/particle/ZqPmWriter.h"

#include <set>

namespace zqeff {

namespace {

// Each char becomes one char16_t of the same value, with no UTF-8 decoding.
std::u16string widen(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

bool build(const std::vector<Image>& images, const std::string& description,
           const std::string& stem, std::vector<uint8_t>& archive, std::string& error) {
    using namespace effect_archive;
    if (images.size() > MAX_IMAGES) {
        error = "more than " + std::to_string(MAX_IMAGES) + " images";
        return false;
    }
    std::set<std::string> names;
    for (const Image& img : images) {
        // The set catches repeated names and also serves the list check below; the insert runs
        // only once the suffix and size tests pass.
        if (!endsWith(img.name, ".png") || img.png.size() >= MAX_IMAGE_SIZE ||
            !names.insert(img.name).second) {
            error = "image " + img.name + ": not a unique .png name under 4 MiB";
            return false;
        }
    }
    zqpmw::Description d;
    if (!zqpmw::parseDescription(description, d, error)) {
        return false;
    }
    if (d.effects.size() != 1 || d.lists.size() > 1) {
        error = "the description holds one pmd and at most one pmt";
        return false;
    }
    const std::string listName = stem + ".pmtb";
    zqpmw::PmtDesc list = d.lists.empty() ? zqpmw::PmtDesc{} : d.lists.front();
    // A file name given in the text is always replaced, so the effect's texList below matches the
    // stored member.
    list.file = listName;
    if (d.lists.empty()) {
        for (const Image& img : images) {
            list.textures.push_back(img.name);
            list.frames.push_back({0.0f, 0.0f, 1.0f, 1.0f});
        }
    }
    for (const std::string& t : list.textures) {
        if (names.count(t) == 0) {
            error = "the list names " + t + ", which is not an image";
            return false;
        }
    }
    zqpmw::PmdDesc effect = d.effects.front();
    effect.file = stem + ".pmdb";
    effect.texList = listName;

    std::vector<ZqArcEntry> entries;
    for (const Image& img : images) {
        entries.push_back({widen(img.name), img.png, 0});
    }
    entries.push_back({widen(listName), zqpmw::writePmt(list), 0});
    entries.push_back({widen(effect.file), zqpmw::writePmd(effect), 0});
    return ZqArcWriter::build(entries, ZqArcWriter::DEFAULT_VERSION, archive, &error);
}

} // namespace zqeff
