/*
 * Builds the data set from the resource manifest row by row. makeMember asks the topic makers
 * which of them claim a row, stops the build if two do, uses the one that does, and otherwise
 * falls back to the maker of the row's kind or to a placeholder. buildArchiveEntries gathers an
 * archive's rows in manifest order with one fixed time stamp, writeArchive packs them with
 * ZqArcWriter under "Arc/", and writeDataSet does every archive, then the loose files, then the
 * list of every path written. rowMakerNames and isGenericMember report which maker answers a row
 * without making its member.
 */
#include "tools/dataset/DataSetBuilder.h"

#include "dorvanex/scene/CResourceManifest.h"
#include "tools/dataset/CameraPaths.h"
#include "tools/dataset/DataSetBuilder_parts.h"
#include "tools/dataset/DataSetColorTrack.h"
#include "tools/dataset/DataSetEventArt.h"
#include "tools/dataset/DataSetHud.h"
#include "tools/dataset/DataSetHurdles.h"
#include "tools/dataset/DataSetOperatorCheck.h"
#include "tools/dataset/DataSetPingPang.h"
#include "tools/dataset/DataSetResults.h"
#include "tools/dataset/DataSetScreens.h"
#include "tools/dataset/DataSetVault.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace zqds {

namespace part {

// Copies one UTF-16 unit per character up to the first zero unit, turning every unit at or above
// 0x80 into '?'. A surrogate pair therefore gives two '?', so only ASCII names survive unchanged.
std::string narrow(const char16_t* s) {
    std::string out;
    for (; *s != 0; ++s) {
        out += static_cast<char>(*s < 0x80 ? *s : '?');
    }
    return out;
}

// The size test comes first so that the compare's start, size minus tail size, cannot wrap below
// zero; an empty tail always matches.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Building a std::string from PLACEHOLDER_MAGIC stops at its terminating zero, so the member is
// the magic text directly followed by the name, with no zero byte between them.
std::vector<uint8_t> placeholder(const std::string& name) {
    // Built as one string first: g++ 12 sees a false bounds fault in the vector insert.
    const std::string text = std::string(PLACEHOLDER_MAGIC) + name;
    return std::vector<uint8_t>(text.begin(), text.end());
}

} // namespace part

namespace {

using namespace part;

// Fixed time stamp for every member: the same bytes on every run.
constexpr uint64_t MEMBER_TIME = 1262304000; // 2010-01-01

// The makers of the manifest's members. A topic maker claims the rows it makes, of one kind
// or of any (KIND_NONE); no two topic makers claim one row, and a row no topic maker claims is
// made by its kind's maker. Each topic or event file answers for its own rows.
struct RowMaker {
    const char* name;
    uint32_t kind;
    // Asked only for rows whose kind matches kind, unless kind is KIND_NONE (see claimants).
    bool (*claims)(uint32_t row);
    std::vector<uint8_t> (*make)(uint32_t row, const Inputs& inputs);
};

// The stages answer by trying: a stage piece is whatever their makers draw for the row.
bool isStageTextureRow(const uint32_t row) {
    // Answers by drawing the whole texture, so a claimed stage row is drawn once here and again
    // when makeMember builds it.
    return !makeStageTexture(row).empty();
}

bool isStageModelRow(const uint32_t row) {
    return !makeStageModel(row).empty();
}

// Order matters only for the error message and the order rowMakerNames lists names in, because a
// row claimed twice never gets built.
constexpr RowMaker TOPIC_MAKERS[] = {
    {"table tennis stage", KIND_NONE, isPingPangStageRow,
     [](const uint32_t row, const Inputs&) { return makePingPangStage(row); }},
    {"pole vault", KIND_NONE, isVaultRow,
     [](const uint32_t row, const Inputs&) { return makeVaultMember(row); }},
    {"hurdles", KIND_NONE, isHurdlesRow,
     [](const uint32_t row, const Inputs&) { return makeHurdlesMember(row); }},
    {"heads-up", KIND_NONE, isHudRow,
     [](const uint32_t row, const Inputs&) { return makeHudMember(row); }},
    {"event art", KIND_NONE, isEventArtRow,
     [](const uint32_t row, const Inputs&) { return makeEventArtMember(row); }},
    {"screens", KIND_NONE, isScreenRow,
     [](const uint32_t row, const Inputs&) { return makeScreenMember(row); }},
    {"results", KIND_NONE, isResultRow,
     [](const uint32_t row, const Inputs&) { return makeResultMember(row); }},
    {"colour track", KIND_TEXTURE, isColorTrackRow,
     [](const uint32_t row, const Inputs&) { return makeColorTrackTexture(row); }},
    {"stage textures", KIND_TEXTURE, isStageTextureRow,
     [](const uint32_t row, const Inputs&) { return makeStageTexture(row); }},
    {"kits", KIND_TEXTURE, isKitTextureRow,
     [](const uint32_t row, const Inputs&) { return makeKitTexture(row); }},
    {"drawn textures", KIND_TEXTURE, isDrawnTextureRow,
     [](const uint32_t row, const Inputs&) {
         // Draws from the manifest name narrowed to ASCII; the generic texture maker below does
         // the same.
         return makeTexture(row, narrow(getResourceEntry(row).name));
     }},
    {"stage models", KIND_MODEL, isStageModelRow,
     [](const uint32_t row, const Inputs&) { return makeStageModel(row); }},
    {"figures", KIND_MODEL, isFigureModelRow,
     [](const uint32_t row, const Inputs&) { return makeFigureModel(row); }},
    {"accessories", KIND_MODEL, isAccessoryRow,
     [](const uint32_t row, const Inputs&) { return makeAccessory(row); }},
};

// A kind's maker; generic when it stands in for art nobody drew.
struct KindMaker {
    uint32_t kind;
    const char* name;
    bool generic;
    std::vector<uint8_t> (*make)(uint32_t row, const Inputs& inputs);
};

// kindMaker takes the first entry whose kind matches; a kind listed nowhere falls to
// PLACEHOLDER_MAKER.
constexpr KindMaker KIND_MAKERS[] = {
    {KIND_TEXTURE, "generic texture", true,
     [](const uint32_t row, const Inputs&) {
         return makeTexture(row, narrow(getResourceEntry(row).name));
     }},
    {KIND_LAYOUT, "layouts", false,
     [](const uint32_t row, const Inputs&) { return makeLayout(row); }},
    {KIND_MODEL, "generic model", true,
     [](const uint32_t row, const Inputs&) { return makeModel(row); }},
    {KIND_ANIMATION, "animations", false,
     [](const uint32_t row, const Inputs&) { return makeAnimation(row); }},
    {KIND_FACE, "faces", false, [](const uint32_t row, const Inputs&) { return makeFace(row); }},
    {KIND_TEXTURE_ANIMATION, "texture animations", false,
     [](uint32_t, const Inputs&) { return makeTextureAnimation(); }},
    {KIND_CAMERA_ANIMATION, "camera paths", false,
     [](const uint32_t row, const Inputs&) { return makeCameraPath(row); }},
    {KIND_EFFECT_SET, "effects", false,
     [](const uint32_t row, const Inputs&) {
         return makeEffect(narrow(getResourceEntry(row).name));
     }},
    {KIND_SOUND_EFFECT, "sounds", false,
     [](const uint32_t row, const Inputs&) { return makeSound(220.0 + (row % 24) * 20.0, 0.02); }},
    {KIND_SOUND_LIST, "sound list", false, [](uint32_t, const Inputs&) { return makeSoundList(); }},
    {KIND_FONTS, "font", false, [](uint32_t, const Inputs& inputs) { return inputs.font; }},
};

// Kinds without a writer.
constexpr KindMaker PLACEHOLDER_MAKER = {KIND_NONE, "placeholder", false,
                                         [](const uint32_t row, const Inputs&) {
                                             return placeholder(narrow(getResourceEntry(row).name));
                                         }};

uint32_t kindOf(const uint32_t row) {
    // The kind comes from the manifest name, so every row of one name maps to the same kind.
    return getResourceKindOfName(getResourceEntry(row).name);
}

// The topic makers that claim a row.
std::vector<const RowMaker*> claimants(const uint32_t row) {
    const uint32_t kind = kindOf(row);
    std::vector<const RowMaker*> out;
    for (const RowMaker& m : TOPIC_MAKERS) {
        // The kind filter runs before claims, so a typed maker such as "stage textures" is never
        // asked about rows of another kind.
        if ((m.kind == KIND_NONE || m.kind == kind) && m.claims(row)) {
            out.push_back(&m);
        }
    }
    return out;
}

const KindMaker& kindMaker(const uint32_t row) {
    const uint32_t kind = kindOf(row);
    for (const KindMaker& m : KIND_MAKERS) {
        if (m.kind == kind) {
            return m;
        }
    }
    return PLACEHOLDER_MAKER;
}

// A row two topic makers claim is a fault of the makers: the build stops rather than pick one.
std::vector<uint8_t> makeMember(const uint32_t row, const Inputs& inputs) {
    const std::vector<const RowMaker*> topics = claimants(row);
    if (topics.size() > 1) {
        // Only the first two claimants are named, even if more claim the row.
        throw std::runtime_error("row " + std::to_string(row) + " is claimed by " +
                                 topics[0]->name + " and " + topics[1]->name);
    }
    if (!topics.empty()) {
        return topics.front()->make(row, inputs);
    }
    return kindMaker(row).make(row, inputs);
}

bool writeIfChanged(const std::filesystem::path& path, const std::vector<uint8_t>& data,
                    std::string& error) {
    std::error_code ec;
    // Errors are kept in ec and dropped here; a folder that cannot be made shows up as the
    // ofstream failure below.
    std::filesystem::create_directories(path.parent_path(), ec);
    {
        // Opening at the end makes tellg the file's size, so the old bytes are read only when the
        // sizes match; a missing file leaves in false and goes straight to writing.
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        if (in && static_cast<uint64_t>(in.tellg()) == data.size()) {
            std::vector<uint8_t> old(data.size());
            in.seekg(0);
            in.read(reinterpret_cast<char*>(old.data()), static_cast<std::streamsize>(old.size()));
            // A failed read falls through to a rewrite rather than counting as unchanged.
            if (in && old == data) {
                return true;
            }
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
    // The stream state after the write covers both a failed open and a short write.
    if (!out) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

} // namespace

std::vector<std::string> rowMakerNames(const uint32_t row) {
    // A row past the manifest has no maker at all, which is how callers tell it apart.
    if (row >= NR_RESOURCES) {
        return {};
    }
    std::vector<std::string> names;
    for (const RowMaker* const m : claimants(row)) {
        names.emplace_back(m->name);
    }
    if (names.empty()) {
        // With no claimant, exactly one name is returned: the kind maker's, or "placeholder".
        names.emplace_back(kindMaker(row).name);
    }
    return names;
}

bool isGenericMember(const uint32_t row) {
    if (row >= NR_RESOURCES) {
        return false;
    }
    // Decided by the makers that claim each row, without making the member; the view checks
    // ask for every polygon of every frame.
    static const std::vector<bool> generic = [] {
        std::vector<bool> out(NR_RESOURCES);
        for (uint32_t r = 0; r < NR_RESOURCES; ++r) {
            // Only the "generic texture" and "generic model" makers set generic, so this is true
            // just for unclaimed texture and model rows.
            out[r] = claimants(r).empty() && kindMaker(r).generic;
        }
        return out;
    }();
    return generic[row];
}

bool buildArchiveEntries(const uint32_t archive, const Inputs& inputs, std::vector<ZqArcEntry>& out,
                         std::string& error) {
    // Cleared first, so a failed call leaves only the members made before the failure.
    out.clear();
    if (archive >= NR_ARCHIVES) {
        error = "no archive " + std::to_string(archive);
        return false;
    }
    const uint32_t first = getArchiveFirstRow(archive);
    try {
        for (uint32_t r = first; r < first + getArchiveRowCount(archive); ++r) {
            ZqArcEntry e;
            e.name = getResourceEntry(r).name;
            e.data = makeMember(r, inputs);
            // A fixed stamp keeps the packed archive identical from run to run.
            e.time = MEMBER_TIME;
            out.push_back(std::move(e));
        }
    } catch (const std::exception& ex) {
        error = narrow(getArchiveName(archive)) + ": " + ex.what();
        return false;
    }
    return true;
}

bool writeArchive(const std::string& dataDir, const uint32_t archive, const Inputs& inputs,
                  std::string& error) {
    std::vector<ZqArcEntry> entries;
    std::vector<uint8_t> image;
    // Short-circuit order: build the members, pack them, then write; whichever step fails first
    // sets error and stops the rest.
    return buildArchiveEntries(archive, inputs, entries, error) &&
           ZqArcWriter::build(entries, ZqArcWriter::DEFAULT_VERSION, image, &error) &&
           writeIfChanged(std::filesystem::path(dataDir) / "Arc" / narrow(getArchiveName(archive)),
                          image, error);
}

bool writeDataSet(const std::string& dataDir, const Inputs& inputs, std::string& error) {
    const std::filesystem::path root(dataDir);
    std::vector<std::string> written;
    // Stops at the first failing archive; archives already written stay on disk.
    for (uint32_t a = 0; a < NR_ARCHIVES; ++a) {
        if (!writeArchive(dataDir, a, inputs, error)) {
            return false;
        }
        // Recorded '/' separated and relative to dataDir, in the same form as the loose files'
        // paths.
        written.push_back("Arc/" + narrow(getArchiveName(a)));
    }
    std::vector<LooseFile> loose;
    if (!buildLooseFiles(loose, error)) {
        return false;
    }
    for (const LooseFile& f : loose) {
        // Loose files go through the same unchanged-bytes check, so their times also stay.
        if (!writeIfChanged(root / f.path, f.data, error)) {
            return false;
        }
        written.push_back(f.path);
    }
    // The list gets every archive and loose file path in the order written.
    return part::writeRomList(root, written, error);
}

} // namespace zqds
