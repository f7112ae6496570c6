/*
 * Loads a face file into textures, models and per-expression key lists, then plays one expression
 * at a time by choosing which of the face's models is shown. load parses the tables through
 * readFaceFile, makes every texture and model under a name built from the face's name, and links
 * each model's texture slots to textures by record name. update moves the current expression's
 * clock and key. prepareDraw then takes the parent bone's world matrix and hands that key's model
 * and textures to the single CSPModel view used by both draw and drawImmediate. A copy shares
 * models and textures by adding a reference to each, and releaseAll gives one reference back for
 * each.
 */
#include "dorvanex/scene/CCharacterFace.h"

#include "dorvanex/scene/CFaceFile.h"
#include "dorvanex/scene/CSPBoneNoBlendAnim.h"
#include "zq/zq.h"

#include <cmath>

namespace {

// This is the capacity, in char16_t, of the buffer that the made texture and model names are
// printed into.
constexpr uint32_t NAME_CHARACTERS = 300;
constexpr uint32_t ONE_MIP_LEVEL = 1;

// A slot with no filename never matches. Otherwise the std::u16string is compared with the
// null-terminated string.
bool sameName(const char16_t* const a, const std::u16string& b) {
    return a != nullptr && b == a;
}

} // namespace

CCharacterFace::CCharacterFace() = default;

// The pointers are copied and each gets one extra reference, so the releaseAll of each face is
// balanced. Only the keys of each expression are copied: playback state, the current expression,
// the view and the parent all start at their defaults.
CCharacterFace::CCharacterFace(const CCharacterFace& source)
    : m_textures(source.m_textures), m_models(source.m_models) {
    for (ZqGlTexture* const t : m_textures) {
        t->addRef();
    }
    for (const ModelEntry& m : m_models) {
        m.model->addRef();
    }
    for (const Expression& e : source.m_expressions) {
        Expression copy;
        copy.keys = e.keys;
        m_expressions.push_back(std::move(copy));
    }
}

CCharacterFace::~CCharacterFace() {
    releaseAll();
}

void CCharacterFace::releaseAll() {
    // The view is unhooked first, so it holds no model pointer once the models below are released.
    m_view.setModel(nullptr, nullptr, 0);
    for (const ModelEntry& m : m_models) {
        m.model->release();
    }
    m_models.clear();
    for (ZqGlTexture* const t : m_textures) {
        t->release();
    }
    m_textures.clear();
    m_expressions.clear();
    m_current = NO_EXPRESSION;
}

bool CCharacterFace::load(const char16_t* const name, const void* const data, const uint32_t size) {
    // Clearing first means a reload does not keep the old references, and a failed load leaves the
    // face empty.
    releaseAll();
    CFaceTables tables;
    if (name == nullptr || !readFaceFile(data, size, tables)) {
        return false;
    }
    // The image and model offsets in the tables count from the start of data.
    const auto* const bytes = static_cast<const uint8_t*>(data);
    char16_t made[NAME_CHARACTERS] = {};
    // Textures are made under the face's name as well as their own, so that two faces whose
    // records share a name never show each other's pictures.
    for (uint32_t i = 0; i < tables.textures.size(); ++i) {
        const CFaceTables::Texture& t = tables.textures[i];
        // For example, name "FACE" and i = 2 give "FACE_TEXTURE_2".
        zqSprintf(made, NAME_CHARACTERS, u"%s_TEXTURE_%d", name, static_cast<int>(i));
        ZqGlTexture* const texture = ZqGlTexture::create(
            made, bytes + t.image.offset, static_cast<uint32_t>(t.image.size), ONE_MIP_LEVEL);
        if (texture == nullptr) {
            // This undoes the textures already made, so a failure leaves nothing behind.
            releaseAll();
            return false;
        }
        m_textures.push_back(texture);
    }
    for (uint32_t i = 0; i < tables.models.size(); ++i) {
        const CFaceTables::Blob& b = tables.models[i];
        zqSprintf(made, NAME_CHARACTERS, u"%s_MODEL_%d", name, static_cast<int>(i));
        ZqGlModel* const model =
            ZqGlModel::create(0, made, bytes + b.offset, static_cast<unsigned int>(b.size));
        if (model == nullptr) {
            releaseAll();
            return false;
        }
        model->setCullingEnable(true);
        ModelEntry entry;
        entry.model = model;
        // Each texture slot takes the first record of the same name; none leaves it empty.
        entry.textures.assign(model->getNrTextures(), nullptr);
        for (uint32_t s = 0; s < entry.textures.size(); ++s) {
            for (uint32_t r = 0; r < tables.textures.size(); ++r) {
                // Index r in the records is also the index into m_textures, because the textures
                // were pushed in record order and any failure aborts the load.
                if (sameName(model->getTextureFilename(s), tables.textures[r].name)) {
                    entry.textures[s] = m_textures[r];
                    break;
                }
            }
        }
        m_models.push_back(std::move(entry));
    }
    for (const std::vector<CFaceTables::Key>& keys : tables.expressions) {
        Expression e;
        for (const CFaceTables::Key& k : keys) {
            e.keys.push_back(Key{k.model, k.time});
        }
        m_expressions.push_back(std::move(e));
    }
    return true;
}

void CCharacterFace::setExpression(const int32_t index, const bool loop) {
    // A negative index or one past the end leaves the current expression and its state untouched.
    if (index < 0 || static_cast<uint32_t>(index) >= m_expressions.size()) {
        return;
    }
    // Setting the same index again restarts that expression from its first key.
    m_current = index;
    Expression& e = m_expressions[static_cast<uint32_t>(index)];
    e.currentKey = 0;
    e.time = 0.0f;
    e.playing = true;
    e.loop = loop;
}

void CCharacterFace::attach(CSPBoneNoBlendAnim* const character, const int32_t bone) {
    m_pParent = character;
    m_parentBone = bone;
}

void CCharacterFace::update(const float dt) {
    // When no expression is current, or dt is NaN or infinite, the state is left as it is.
    if (m_current < 0 || !std::isfinite(dt)) {
        return;
    }
    Expression& e = m_expressions[static_cast<uint32_t>(m_current)];
    const auto n = static_cast<int32_t>(e.keys.size());
    // With fewer than two keys there is nothing to switch, so the clock does not advance either.
    if (!e.playing || n < 2) {
        return;
    }
    // Each key's time marks the end of its span. For keys at 0.1, 0.3 and 0.5 with a time of 0.2,
    // key 1 is chosen because 0.1 <= 0.2 < 0.3. The key is picked from the time before this step's
    // dt is added.
    for (int32_t i = e.currentKey; i < n; ++i) {
        const float previous = i == 0 ? 0.0f : e.keys[static_cast<uint32_t>(i - 1)].time;
        if (previous <= e.time && e.time < e.keys[static_cast<uint32_t>(i)].time) {
            e.currentKey = i;
            break;
        }
    }
    e.time += dt;
    // The file guarantees a last time above 0; the wrap is a remainder, so a step of any
    // length ends at once.
    const float last = e.keys.back().time;
    // For example, with a last time of 0.5, a time of 0.62 wraps to 0.12 when looping. Without
    // looping the expression holds its last key, and playing = false makes later updates return
    // early.
    if (e.time >= last) {
        if (e.loop) {
            e.time = std::fmod(e.time, last);
            e.currentKey = 0;
        } else {
            e.playing = false;
            e.currentKey = n - 1;
        }
    }
}

bool CCharacterFace::prepareDraw() {
    if (m_current < 0) {
        return false;
    }
    // The world matrix is refreshed before the key check, so getFaceWorld follows the bone even
    // when the check below fails.
    m_faceWorld = m_pParent != nullptr
                      ? m_pParent->getBoneMatrix(m_parentBone) * m_pParent->getMatrix()
                      : ZqMatrix::UNIT;
    const Expression& e = m_expressions[static_cast<uint32_t>(m_current)];
    if (e.currentKey < 0 || static_cast<uint32_t>(e.currentKey) >= e.keys.size()) {
        return false;
    }
    const ModelEntry& m = m_models[e.keys[static_cast<uint32_t>(e.currentKey)].model];
    // The pointer from data() stays valid as long as m_models keeps this entry, which is until
    // releaseAll.
    m_view.setModel(m.model, m.textures.data(), static_cast<uint32_t>(m.textures.size()));
    m_view.setMatrix(m_faceWorld);
    return true;
}

void CCharacterFace::draw(const float /*dt*/) {
    if (prepareDraw()) {
        // The face models get no bones and no texture players, so dt is passed as 0.
        m_view.draw(0.0f, nullptr, nullptr, 0);
    }
}

void CCharacterFace::drawImmediate(const float /*dt*/) {
    if (prepareDraw()) {
        m_view.drawImmediate(0.0f, nullptr, nullptr, 0);
    }
}

ZqGlModel* CCharacterFace::getModel(const uint32_t i) const {
    return i < m_models.size() ? m_models[i].model : nullptr;
}

const std::vector<ZqGlTexture*>* CCharacterFace::getModelTextures(const uint32_t i) const {
    return i < m_models.size() ? &m_models[i].textures : nullptr;
}

ZqGlTexture* CCharacterFace::getTexture(const uint32_t i) const {
    return i < m_textures.size() ? m_textures[i] : nullptr;
}

// Gives -1 when no expression is current; otherwise the key index as update last left it.
int32_t CCharacterFace::getCurrentKey() const {
    return m_current >= 0 ? m_expressions[static_cast<uint32_t>(m_current)].currentKey : -1;
}

int32_t CCharacterFace::getCurrentModel() const {
    if (m_current < 0) {
        return -1;
    }
    const Expression& e = m_expressions[static_cast<uint32_t>(m_current)];
    if (e.currentKey < 0 || static_cast<uint32_t>(e.currentKey) >= e.keys.size()) {
        return -1;
    }
    return static_cast<int32_t>(e.keys[static_cast<uint32_t>(e.currentKey)].model);
}

float CCharacterFace::getExpressionTime() const {
    return m_current >= 0 ? m_expressions[static_cast<uint32_t>(m_current)].time : 0.0f;
}

bool CCharacterFace::isPlaying() const {
    return m_current >= 0 && m_expressions[static_cast<uint32_t>(m_current)].playing;
}
