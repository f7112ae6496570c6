// The font service on FreeType (faces, sizes, rasterising) and fontconfig (installed faces).

#include "zq/platform/font/font.h"
#include "zq/platform/font/font_test.h"

#include "zq/platform/os/utf.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SFNT_NAMES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
// Defined only in address-sanitizer builds; initFontconfig then runs fontconfig's first load under
// a leak-check disabler.
#define ZQ_LEAK_CHECKED 1
#endif
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <iterator>
#include <mutex>
#include <unordered_map>

namespace zqp::font {

namespace {

// ---------------------------------------------------------------------------------------------
// FreeType handles

struct Library {
    // Stays null when FreeType fails to start, so each user checks it before opening a face
    // (openMemoryFace, Font::Impl::open).
    FT_Library handle = nullptr;
    Library() {
        if (FT_Init_FreeType(&handle) != 0) {
            handle = nullptr;
        }
    }
    ~Library() {
        if (handle != nullptr) {
            FT_Done_FreeType(handle);
        }
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
};

// Owns at most one FT_Face; reset closes it and nulls the pointer, so the handle can be reopened
// or destroyed twice without a double close, and copying is barred for the same reason.
struct FaceHandle {
    FT_Face face = nullptr;
    FaceHandle() = default;
    ~FaceHandle() { reset(); }
    FaceHandle(const FaceHandle&) = delete;
    FaceHandle& operator=(const FaceHandle&) = delete;
    void reset() {
        if (face != nullptr) {
            FT_Done_Face(face);
            face = nullptr;
        }
    }
};

// FreeType reads the face from bytes in place, so the vector must outlive the face and must not be
// resized while it is open; out is reset first, and null library or empty bytes fail.
bool openMemoryFace(const Library& lib, const std::vector<uint8_t>& bytes, const FT_Long index,
                    FaceHandle& out) {
    out.reset();
    if (lib.handle == nullptr || bytes.empty()) {
        return false;
    }
    return FT_New_Memory_Face(lib.handle, bytes.data(), static_cast<FT_Long>(bytes.size()), index,
                              &out.face) == 0;
}

// FreeType reports a version of 0xFFFF when the face has no real OS/2 table, and that case is
// treated as no table.
const TT_OS2* os2Of(const FT_Face face) {
    const auto* const os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    return os2 != nullptr && os2->version != 0xFFFFu ? os2 : nullptr;
}

// A usWeightClass of 0 counts as unset, so the weight falls back to the style flag: a bold-flagged
// face without OS/2 data gives WEIGHT_BOLD.
uint32_t weightOf(const FT_Face face) {
    const TT_OS2* const os2 = os2Of(face);
    if (os2 != nullptr && os2->usWeightClass != 0) {
        return os2->usWeightClass;
    }
    return (face->style_flags & FT_STYLE_FLAG_BOLD) != 0 ? WEIGHT_BOLD : WEIGHT_NORMAL;
}

bool italicOf(const FT_Face face) {
    return (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
}

// ---------------------------------------------------------------------------------------------
// Names

char16_t foldAscii(const char16_t c) {
    // Only A to Z are folded; every other unit, accented Latin included, compares exactly.
    return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c;
}

// Face names compare without regard to ASCII case, as the system's font mapper does.
bool sameName(const std::u16string_view a, const std::u16string_view b) {
    // Folding maps one unit to one unit, so names of different lengths can never match.
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (foldAscii(a[i]) != foldAscii(b[i])) {
            return false;
        }
    }
    return true;
}

// Empty names and exact duplicates are dropped and the first occurrence keeps its place; the check
// is case-sensitive, unlike sameName.
void addName(std::vector<std::u16string>& names, std::u16string name) {
    if (name.empty()) {
        return;
    }
    for (const std::u16string& n : names) {
        if (n == name) {
            return;
        }
    }
    names.push_back(std::move(name));
}

// Family names of a face: FreeType's own first, then every family entry of the name table
// (Unicode entries are UTF-16 big-endian; Macintosh Roman ones are read as Latin-1).
std::vector<std::u16string> familyNamesOf(const FT_Face face) {
    std::vector<std::u16string> names;
    if (face->family_name != nullptr) {
        addName(names, utf8ToUtf16(face->family_name));
    }
    // Entries that fail to load or carry another name ID are skipped; only font family and
    // typographic family names are kept.
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName entry{};
        if (FT_Get_Sfnt_Name(face, i, &entry) != 0) {
            continue;
        }
        if (entry.name_id != TT_NAME_ID_FONT_FAMILY &&
            entry.name_id != TT_NAME_ID_TYPOGRAPHIC_FAMILY) {
            continue;
        }
        std::u16string name;
        if (entry.platform_id == TT_PLATFORM_MICROSOFT ||
            entry.platform_id == TT_PLATFORM_APPLE_UNICODE) {
            // Each big-endian byte pair makes one unit (0x00 0x41 gives u'A'); an odd trailing
            // byte is dropped.
            for (FT_UInt k = 0; k + 1 < entry.string_len; k += 2) {
                name.push_back(static_cast<char16_t>((entry.string[k] << 8) | entry.string[k + 1]));
            }
        } else if (entry.platform_id == TT_PLATFORM_MACINTOSH &&
                   entry.encoding_id == TT_MAC_ID_ROMAN) {
            for (FT_UInt k = 0; k < entry.string_len; ++k) {
                name.push_back(static_cast<char16_t>(entry.string[k]));
            }
        }
        // Entries of other platforms or encodings leave name empty, which addName ignores.
        addName(names, std::move(name));
    }
    return names;
}

// The face names the framework's callers use, and the installed families that stand in for
// them (a proportional Gothic with Japanese glyphs; a plain sans serif).
struct Alias {
    std::u16string_view name;
    const char* family;
};
// The installed face that supplies the code points a face lacks.
constexpr std::u16string_view FALLBACK_FACE = u"IPAPGothic";

// Searched in order by sameName, so the first alias that matches wins.
constexpr Alias ALIASES[] = {
    {u"MS P Gothic", "IPAPGothic"},
    {u"MS PGothic", "IPAPGothic"},
    {u"MS Gothic", "IPAGothic"},
    {u"Geneva", "DejaVu Sans"},
};

// A name with no alias goes to fontconfig unchanged, as UTF-8.
std::string installedFamilyFor(const std::u16string_view faceName) {
    for (const Alias& a : ALIASES) {
        if (sameName(a.name, faceName)) {
            return a.family;
        }
    }
    return utf16ToUtf8(faceName);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Registered font data

struct Registration::Data {
    // index is the face's position in the font file or collection; registered faces always have at
    // least one name, since add skips faces without one.
    struct Face {
        FT_Long index = 0;
        std::vector<std::u16string> names;
        uint32_t weight = WEIGHT_NORMAL;
        bool italic = false;
    };
    // The copy every face opened from this data reads in place.
    std::vector<uint8_t> bytes;
    std::vector<Face> faces;
};

namespace {

// The process's registered data, newest last.
std::mutex g_registryLock;
// Guarded by g_registryLock; add appends and ~Registration erases, so the vector's order is
// registration order.
std::vector<std::shared_ptr<const Registration::Data>> g_registry;
// The test hook's data of registrations that went (font_test.h), newest last, at most a few.
std::atomic<bool> g_keepDropped{false};
// Also guarded by g_registryLock; filled only while g_keepDropped is set.
std::vector<std::shared_ptr<const Registration::Data>> g_dropped;
constexpr size_t DROPPED_LIMIT = 8;

// Dropped data holding these bytes, taken out of the dropped list; null when there is none.
std::shared_ptr<const Registration::Data> takeDropped(const void* const data, const size_t size) {
    // Searches newest first and matches on exact size and contents, so re-registering identical
    // bytes gets back the very same Data, faces already scanned.
    const std::lock_guard<std::mutex> hold(g_registryLock);
    for (auto it = g_dropped.rbegin(); it != g_dropped.rend(); ++it) {
        const std::vector<uint8_t>& bytes = (*it)->bytes;
        if (bytes.size() == size && std::memcmp(bytes.data(), data, size) == 0) {
            std::shared_ptr<const Registration::Data> found = *it;
            // std::next(it).base() is the forward iterator to the element it points at: with [A,
            // B, C] and it at C, it yields the iterator to C.
            g_dropped.erase(std::next(it).base());
            return found;
        }
    }
    return nullptr;
}

struct PrivateMatch {
    // Holding data keeps the bytes alive for the face that will be opened from them.
    std::shared_ptr<const Registration::Data> data;
    FT_Long index = 0;
    std::u16string name;
};

// The registered face of that family closest to the weight and slant asked for; the newest
// registration wins a tie.
bool findRegistered(const Request& request, PrivateMatch& out) {
    // Cost is the weight distance plus 10000 for a slant mismatch: asking for 700 italic, a 400
    // italic face costs 300 and a 700 upright one 10000, so the italic one wins.
    const std::lock_guard<std::mutex> hold(g_registryLock);
    int64_t best = -1;
    for (const auto& data : g_registry) {
        for (const Registration::Data::Face& face : data->faces) {
            for (const std::u16string& name : face.names) {
                if (!sameName(name, request.faceName)) {
                    continue;
                }
                const int64_t cost = std::abs(static_cast<int64_t>(face.weight) - request.weight) +
                                     (face.italic != request.italic ? 10000 : 0);
                // The registry runs oldest to newest, and with <= a later face of equal cost
                // replaces an earlier one.
                if (best < 0 || cost <= best) {
                    best = cost;
                    out.data = data;
                    out.index = face.index;
                    out.name = name;
                }
                // Only the face's first matching name is considered; its other names would give
                // the same cost.
                break;
            }
        }
    }
    // best stays -1 only when no face had a matching name.
    return best >= 0;
}

} // namespace

std::shared_ptr<Registration> Registration::add(const void* const data, const size_t size) {
    // openMemoryFace passes the size as FT_Long, so capping at INT32_MAX keeps that cast exact
    // even where long is 32 bits; null or empty input registers nothing.
    if (data == nullptr || size == 0 || size > static_cast<size_t>(INT32_MAX)) {
        return nullptr;
    }
    if (g_keepDropped.load()) {
        if (std::shared_ptr<const Data> kept = takeDropped(data, size)) {
            {
                const std::lock_guard<std::mutex> hold(g_registryLock);
                // Pushed back as the newest registration, so it wins ties in findRegistered again.
                g_registry.push_back(kept);
            }
            return std::make_shared<Registration>(Key(), std::move(kept));
        }
    }
    // The caller's buffer is copied, so it may be freed once add returns.
    auto d = std::make_shared<Data>();
    d->bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);

    // probe and face are declared after lib, so they are closed before the library is.
    const Library lib;
    FaceHandle probe;
    // Face 0 is opened only to learn num_faces; if even that fails the bytes are not a font and
    // add returns null.
    if (!openMemoryFace(lib, d->bytes, 0, probe)) {
        return nullptr;
    }
    const FT_Long count = probe.face->num_faces;
    for (FT_Long i = 0; i < count; ++i) {
        FaceHandle face;
        // Bitmap-only and unopenable faces are skipped, so stored indexes may have gaps.
        if (!openMemoryFace(lib, d->bytes, i, face) || !FT_IS_SCALABLE(face.face)) {
            continue;
        }
        Data::Face f;
        f.index = i;
        f.names = familyNamesOf(face.face);
        f.weight = weightOf(face.face);
        f.italic = italicOf(face.face);
        if (!f.names.empty()) {
            d->faces.push_back(std::move(f));
        }
    }
    // With no usable face nothing is registered.
    if (d->faces.empty()) {
        return nullptr;
    }
    std::shared_ptr<const Data> shared = std::move(d);
    {
        const std::lock_guard<std::mutex> hold(g_registryLock);
        g_registry.push_back(shared);
    }
    return std::make_shared<Registration>(Key(), std::move(shared));
}

Registration::Registration(Key, std::shared_ptr<const Data> data) : m_data(std::move(data)) {}

Registration::~Registration() {
    const std::lock_guard<std::mutex> hold(g_registryLock);
    // Removal is by pointer equality; fonts already opened keep their own reference to the data.
    std::erase(g_registry, m_data);
    if (g_keepDropped.load()) {
        // While the hook is on, the data outlives the registration here even when no font holds
        // it.
        g_dropped.push_back(m_data);
        if (g_dropped.size() > DROPPED_LIMIT) {
            // Beyond DROPPED_LIMIT the oldest dropped data is released.
            g_dropped.erase(g_dropped.begin());
        }
    }
}

void test::keepDroppedRegistrations(const bool keep) {
    // Turning the hook off releases all dropped data at once, apart from data a live font still
    // holds.
    g_keepDropped.store(keep);
    if (!keep) {
        const std::lock_guard<std::mutex> hold(g_registryLock);
        g_dropped.clear();
    }
}

size_t Registration::faceCount() const {
    return m_data->faces.size();
}

const std::vector<std::u16string>& Registration::familyNames(const size_t face) const {
    // at() throws std::out_of_range for a face index at or above faceCount().
    return m_data->faces.at(face).names;
}

// ---------------------------------------------------------------------------------------------
// Installed faces

namespace {

// Serialises every fontconfig call made here, FcInit included.
std::mutex g_fontconfigLock;

struct InstalledMatch {
    std::string file;
    int index = 0;
    std::u16string family;
};

// Loads fontconfig's configuration once. Its parser loses a few bytes of every process's
// first load, which are not ours to free: under the leak checker they are left out of its
// report, so that a clean exit needs no look-up of where blocks came from.
bool initFontconfig() {
#ifdef ZQ_LEAK_CHECKED
    // Allocations made while this object lives are left out of the leak report.
    __lsan::ScopedDisabler unchecked;
#endif
    // Called on each look-up, but FcInit returns FcTrue without reloading once the configuration
    // is loaded.
    return FcInit() != FcFalse;
}

bool findInstalled(const Request& request, InstalledMatch& out) {
    const std::lock_guard<std::mutex> hold(g_fontconfigLock);
    if (!initFontconfig()) {
        return false;
    }
    FcPattern* const pattern = FcPatternCreate();
    if (pattern == nullptr) {
        return false;
    }
    // Without a family in the pattern, fontconfig picks its configured default face.
    if (!request.faceName.empty()) {
        const std::string family = installedFamilyFor(request.faceName);
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    }
    // Requests carry OpenType weights (400, 700); fontconfig has its own scale, hence the
    // conversion.
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(static_cast<int>(request.weight)));
    FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Configuration substitutions then defaults must be applied before FcFontMatch, which returns
    // the closest face even when its family differs from the one asked for.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* const match = FcFontMatch(nullptr, pattern, &result);
    // The match is a separate pattern, so the query can go now.
    FcPatternDestroy(pattern);
    if (match == nullptr) {
        return false;
    }
    bool ok = false;
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    int index = 0;
    // The strings belong to match, so they are copied out before it is destroyed; a match without
    // a file counts as a failure.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr) {
        // A missing index means the file's first face.
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) {
            index = 0;
        }
        out.file = reinterpret_cast<const char*>(file);
        out.index = index;
        // An empty family makes Font::Impl::open fall back to the face's own names.
        out.family.clear();
        if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
            family != nullptr) {
            out.family = utf8ToUtf16(reinterpret_cast<const char*>(family));
        }
        ok = true;
    }
    FcPatternDestroy(match);
    return ok;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Fonts

namespace {

// Glyphs are packed on shelves: left to right along a shelf, then a new shelf below the tallest
// glyph so far; penX and shelfY start at 1 to leave a one-pixel border.
struct PageState {
    Page page;
    uint32_t penX = 1; // next free place on the current shelf
    uint32_t shelfY = 1;
    uint32_t shelfHeight = 0;
    // A full page takes no more glyphs; pages of their own start full.
    bool full = false;
};

} // namespace

struct Font::Impl {
    // face and fallback are declared after library and data, so they are closed before the library
    // goes and while the bytes they read still exist.
    Library library;
    // Registered data stays alive as long as a face reads from it.
    std::shared_ptr<const Registration::Data> data;
    FaceHandle face;
    // The Japanese Gothic that code points the face lacks are taken from, opened on first
    // need at the face's size (as the system's font linking does for a Latin face).
    FaceHandle fallback;
    // The fallback look-up runs at most once per font, even when it finds nothing.
    bool fallbackTried = false;
    // The 26.6 character size from setSize, reused so the fallback is drawn at the same size.
    FT_F26Dot6 width26 = 0;
    FT_F26Dot6 height26 = 0;
    Description description;
    bool emboldenGlyphs = false;
    bool slantGlyphs = false;
    // Every code point asked for, including ones that drew nothing; references stay valid as the
    // map grows, which Font::glyph relies on.
    std::unordered_map<char32_t, Glyph> glyphs;
    // Glyphs refer to pages by index; only the last page ever receives new glyphs.
    std::vector<PageState> pages;

    bool open(const Request& request);
    bool setSize(const Request& request);
    // The face that draws a code point: the font's own, else the fallback when it has it.
    FT_Face faceFor(char32_t codePoint, FT_UInt& index);
    Glyph rasterise(char32_t codePoint);
    bool place(uint32_t w, uint32_t h, Glyph& g);
};

bool Font::Impl::open(const Request& request) {
    if (library.handle == nullptr) {
        return false;
    }
    PrivateMatch registered;
    // Registered data is tried only for a named request, and wins over installed faces.
    if (!request.faceName.empty() && findRegistered(request, registered)) {
        data = registered.data;
        if (!openMemoryFace(library, data->bytes, registered.index, face)) {
            return false;
        }
        description.faceName = registered.name;
        // An empty file marks a face read from registered data.
        description.file.clear();
        return true;
    }
    InstalledMatch installed;
    if (!findInstalled(request, installed)) {
        return false;
    }
    if (FT_New_Face(library.handle, installed.file.c_str(), installed.index, &face.face) != 0) {
        // Nulled so a failed open leaves nothing for FaceHandle to close.
        face.face = nullptr;
        return false;
    }
    description.faceName =
        installed.family.empty() ? familyNamesOf(face.face).front() : installed.family;
    description.file = installed.file;
    // A bitmap face fails here, but stays in face and is closed with the Impl.
    return FT_IS_SCALABLE(face.face);
}

// Sizes the face as the request says: a positive height is the cell (the OS/2 table's usWinAscent
// and usWinDescent when it has them), a negative one the em.
bool Font::Impl::setSize(const Request& request) {
    const FT_Face f = face.face;
    const double upem = f->units_per_EM;
    // units_per_EM divides every size below, so zero is refused.
    if (upem <= 0.0) {
        return false;
    }
    const TT_OS2* const os2 = os2Of(f);
    double ascentUnits = f->ascender;
    double descentUnits = -static_cast<double>(f->descender);
    if (os2 != nullptr && os2->usWinAscent + os2->usWinDescent > 0) {
        ascentUnits = os2->usWinAscent;
        descentUnits = os2->usWinDescent;
    }
    // When neither the OS/2 metrics nor ascender and descender give a cell, the bounding box does.
    if (ascentUnits + descentUnits <= 0.0) {
        ascentUnits = f->bbox.yMax;
        descentUnits = -static_cast<double>(f->bbox.yMin);
    }
    const double cellUnits = ascentUnits + descentUnits;
    if (cellUnits <= 0.0) {
        return false;
    }
    // Without an OS/2 average width, half an em is assumed.
    const double avgUnits =
        os2 != nullptr && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : upem * 0.5;

    const int64_t h = request.height == 0 ? DEFAULT_HEIGHT : request.height;
    double ppem = 0.0;
    if (h > 0) {
        // With 1000 units per em, usWinAscent 900 and usWinDescent 300, the cell is 1200 units:
        // height 24 gives ppem 20, ascent 18 and descent 6.
        ppem = static_cast<double>(h) * upem / cellUnits;
        description.height = static_cast<int32_t>(h);
        description.ascent = static_cast<int32_t>(std::lround(ascentUnits * h / cellUnits));
        description.descent = description.height - description.ascent;
    } else {
        // The same face at height -20 gives ppem 20, ascent 18, descent 6 and a height of 24.
        ppem = static_cast<double>(-h);
        description.ascent = static_cast<int32_t>(std::lround(ascentUnits * ppem / upem));
        description.descent = static_cast<int32_t>(std::lround(descentUnits * ppem / upem));
        description.height = description.ascent + description.descent;
    }
    // The width's sign is ignored; with xAvgCharWidth 500 of 1000, width 10 gives an em width of
    // 20 pixels.
    const int64_t w = std::abs(static_cast<int64_t>(request.width));
    double emWidth = ppem;
    if (w > 0) {
        emWidth = static_cast<double>(w) * upem / avgUnits;
        description.averageWidth = static_cast<int32_t>(w);
    } else {
        description.averageWidth = static_cast<int32_t>(std::lround(avgUnits * ppem / upem));
    }
    if (ppem > MAX_PIXEL_SIZE || emWidth > MAX_PIXEL_SIZE) {
        return false;
    }
    // Sizes are 26.6 fixed point, at least one pixel (64); at 72 dpi a point equals a pixel.
    height26 = std::max<FT_F26Dot6>(64, std::lround(ppem * 64.0));
    width26 = std::max<FT_F26Dot6>(64, std::lround(emWidth * 64.0));
    return FT_Set_Char_Size(f, width26, height26, 72, 72) == 0;
}

bool Font::Impl::place(const uint32_t w, const uint32_t h, Glyph& g) {
    // A glyph wider or taller than a shared page gets a page of its own.
    const bool own = w + 2 > PAGE_SIZE || h + 2 > PAGE_SIZE;
    PageState* p = nullptr;
    if (!own && !pages.empty() && !pages.back().full) {
        PageState& last = pages.back();
        // With page width 256, penX 250 and w 10, 250 + 10 + 1 exceeds 256, so the glyph starts a
        // new shelf.
        if (last.penX + w + 1 > last.page.width) {
            last.shelfY += last.shelfHeight;
            last.penX = 1;
            last.shelfHeight = 0;
        }
        if (last.shelfY + h + 1 <= last.page.height) {
            p = &last;
        } else {
            // A full page is never revisited; a fresh one is appended.
            last.full = true;
        }
    }
    if (p == nullptr) {
        PageState fresh;
        fresh.page.width = own ? w + 2 : PAGE_SIZE;
        fresh.page.height = own ? h + 2 : PAGE_SIZE;
        fresh.page.coverage.assign(size_t{fresh.page.width} * fresh.page.height, 0);
        // An own page is full from the start, so the next glyph opens a new shared page and the
        // shared page before it is never filled again.
        fresh.full = own;
        pages.push_back(std::move(fresh));
        p = &pages.back();
    }
    g.page = static_cast<uint32_t>(pages.size() - 1);
    g.x = static_cast<uint16_t>(p->penX);
    g.y = static_cast<uint16_t>(p->shelfY);
    g.width = static_cast<uint16_t>(w);
    g.height = static_cast<uint16_t>(h);
    p->penX += w + 1;
    p->shelfHeight = std::max(p->shelfHeight, h + 1);
    return true;
}

FT_Face Font::Impl::faceFor(const char32_t codePoint, FT_UInt& index) {
    // Index 0 means the face lacks the code point; control characters never go to the fallback.
    index = FT_Get_Char_Index(face.face, codePoint);
    if (index != 0 || codePoint < 0x20) {
        return face.face;
    }
    if (!fallbackTried) {
        fallbackTried = true;
        Request request;
        request.faceName = FALLBACK_FACE;
        InstalledMatch installed;
        if (findInstalled(request, installed) &&
            FT_New_Face(library.handle, installed.file.c_str(), installed.index, &fallback.face) ==
                0) {
            if (!FT_IS_SCALABLE(fallback.face) ||
                FT_Set_Char_Size(fallback.face, width26, height26, 72, 72) != 0) {
                fallback.reset();
            }
        } else {
            // Nulled so a failed open leaves nothing to close.
            fallback.face = nullptr;
        }
    }
    if (fallback.face != nullptr) {
        const FT_UInt other = FT_Get_Char_Index(fallback.face, codePoint);
        if (other != 0) {
            index = other;
            return fallback.face;
        }
    }
    // When neither face has it, the main face draws index 0, its missing-glyph shape.
    return face.face;
}

Glyph Font::Impl::rasterise(const char32_t codePoint) {
    Glyph g;
    FT_UInt index = 0;
    const FT_Face f = faceFor(codePoint, index);
    // Embedded bitmaps are ignored so glyphs come as outlines that can be emboldened and slanted;
    // a load failure gives an empty Glyph.
    if (FT_Load_Glyph(f, index, FT_LOAD_NO_BITMAP) != 0) {
        return g;
    }
    const FT_GlyphSlot slot = f->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        if (emboldenGlyphs) {
            FT_GlyphSlot_Embolden(slot);
        }
        if (slantGlyphs) {
            FT_GlyphSlot_Oblique(slot);
        }
    }
    // The 26.6 advance is rounded to whole pixels: 704 (11.0) gives 11, 736 (11.5) gives 12.
    g.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
    // Glyphs without outline points, such as spaces, get an advance but no place on a page.
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_points == 0) {
        return g;
    }
    // The bitmap's size is known from the outline before rendering, so a glyph too large for
    // any page is never rasterised (at the largest sizes it would need gigabytes).
    FT_BBox box{};
    FT_Outline_Get_CBox(&slot->outline, &box);
    // The box is in 26.6 units, floored at the left and bottom and ceiled at the right and top:
    // xMin 70 and xMax 600 give columns 1 to 10, a width of 9.
    const int64_t bw = ((box.xMax + 63) >> 6) - (box.xMin >> 6);
    const int64_t bh = ((box.yMax + 63) >> 6) - (box.yMin >> 6);
    if (bw <= 0 || bh <= 0 || bw + 2 > MAX_PAGE_SIZE || bh + 2 > MAX_PAGE_SIZE) {
        return g;
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) {
        return g;
    }
    const FT_Bitmap& bm = slot->bitmap;
    // Only 8-bit gray bitmaps are copied, and a rendered bitmap may still differ from the box
    // estimate, so its size is checked again.
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.width == 0 || bm.rows == 0 ||
        bm.width + 2 > MAX_PAGE_SIZE || bm.rows + 2 > MAX_PAGE_SIZE) {
        return g;
    }
    // place always succeeds, so its result is not checked.
    place(bm.width, bm.rows, g);
    Page& page = pages[g.page].page;
    const int pitch = bm.pitch;
    for (uint32_t row = 0; row < bm.rows; ++row) {
        // A negative pitch means the rows are stored bottom-up.
        const uint8_t* const src =
            pitch >= 0 ? bm.buffer + static_cast<size_t>(row) * pitch
                       : bm.buffer + static_cast<size_t>(bm.rows - 1 - row) * -pitch;
        std::memcpy(&page.coverage[(size_t{g.y} + row) * page.width + g.x], src, bm.width);
    }
    // The version changes with each glyph drawn, so users of the page can tell it needs uploading
    // again.
    ++page.version;
    g.left = slot->bitmap_left;
    // top is measured down from the line's top: ascent 18 and bitmap_top 14 put the bitmap 4
    // pixels below it.
    g.top = description.ascent - slot->bitmap_top;
    return g;
}

std::unique_ptr<Font> Font::create(const Request& request) {
    auto impl = std::make_unique<Impl>();
    // open must run before setSize, which sizes the face open chose.
    if (!impl->open(request) || !impl->setSize(request)) {
        return nullptr;
    }
    impl->description.weight = request.weight;
    impl->description.italic = request.italic;
    // A face without the weight or slant asked for is made bold or slanted, as the system's
    // font mapper does.
    impl->emboldenGlyphs = request.weight >= 600 && weightOf(impl->face.face) < 600;
    impl->slantGlyphs = request.italic && !italicOf(impl->face.face);
    return std::make_unique<Font>(Key(), std::move(impl));
}

Font::Font(Key, std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

Font::~Font() = default;

const Description& Font::description() const {
    return m_impl->description;
}

// Each code point is rasterised once; failures are cached too and never retried, and the reference
// returned stays valid.
const Glyph& Font::glyph(const char32_t codePoint) {
    const auto found = m_impl->glyphs.find(codePoint);
    if (found != m_impl->glyphs.end()) {
        return found->second;
    }
    return m_impl->glyphs.emplace(codePoint, m_impl->rasterise(codePoint)).first->second;
}

size_t Font::pageCount() const {
    return m_impl->pages.size();
}

const Page& Font::page(const size_t index) const {
    // at() throws std::out_of_range for an index at or above pageCount().
    return m_impl->pages.at(index).page;
}

namespace {

// Walks text as code points: calls glyph(codePoint) for each printable one and newLine() at
// each line end.
template <typename OnGlyph, typename OnNewLine>
void walkText(const std::u16string_view text, OnGlyph&& onGlyph, OnNewLine&& onNewLine) {
    size_t i = 0;
    while (i < text.size()) {
        char32_t c = text[i++];
        // CR LF is one line end, and a lone CR or LF is one too.
        if (c == u'\r') {
            if (i < text.size() && text[i] == u'\n') {
                ++i;
            }
            onNewLine();
            continue;
        }
        if (c == u'\n') {
            onNewLine();
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 &&
            text[i] <= 0xDFFF) {
            // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // An unpaired surrogate is drawn as U+FFFD.
            c = 0xFFFD;
        }
        // Other control characters, tab included, and DEL are dropped without advancing.
        if (c < 0x20 || c == 0x7F) {
            continue;
        }
        onGlyph(c);
    }
}

} // namespace

Extent Font::measure(const std::u16string_view text) {
    Extent e;
    // Empty text has no lines; otherwise lines is one plus the line ends, so a trailing line end
    // counts an empty last line.
    if (text.empty()) {
        return e;
    }
    int32_t x = 0;
    e.lines = 1;
    walkText(
        text, [&](const char32_t c) { x += glyph(c).advance; },
        [&] {
            e.width = std::max(e.width, x);
            x = 0;
            ++e.lines;
        });
    // The last line has no line end of its own, so it is measured here.
    e.width = std::max(e.width, x);
    return e;
}

void Font::layout(const std::u16string_view text, const int32_t x, const int32_t y,
                  const std::function<void(const Glyph&, int32_t, int32_t)>& out) {
    int32_t penX = x;
    int32_t penY = y;
    walkText(
        text,
        [&](const char32_t c) {
            const Glyph& g = glyph(c);
            // Glyphs without a bitmap, spaces for one, advance the pen but are not passed out.
            if (g.width != 0) {
                // out receives the bitmap's top-left corner; y is the top of the first line, not
                // its baseline.
                out(g, penX + g.left, penY + g.top);
            }
            penX += g.advance;
        },
        [&] {
            penX = x;
            // Lines are spaced by the font's cell height.
            penY += m_impl->description.height;
        });
}

} // namespace zqp::font
