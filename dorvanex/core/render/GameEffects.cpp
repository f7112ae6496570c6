/*
 * A table of the three game effects. Each entry has an id, a file path, a technique-name list and
 * effect bytes linked into the program from elsewhere. The accessors index the table by
 * GAME_EFFECT after asserting the range, and createGameEffect passes one entry's fields to
 * ZqGlShader::create.
 */
#include "dorvanex/core/render/GameEffects.h"

#include "zq/zq.h"

namespace dorvanex_effect {
extern const unsigned char GOURAUD[];
extern const unsigned int GOURAUD_SIZE;
extern const unsigned char PHONG[];
extern const unsigned int PHONG_SIZE;
extern const unsigned char VTXBLEND[];
extern const unsigned int VTXBLEND_SIZE;
} // namespace dorvanex_effect

namespace {

// Each list ends in nullptr to mark its end. Both lit effects share this list; the blend list adds
// Shadow and DiffuseTexNoSpec.
const char16_t* LIT_TECHNIQUES[] = {u"Diffuse", u"Tex",           u"DiffuseTex", u"DiffuseFog",
                                    u"TexFog",  u"DiffuseTexFog", nullptr};
const char16_t* BLEND_TECHNIQUES[] = {
    u"Diffuse",       u"Tex",    u"DiffuseTex",       u"DiffuseFog", u"TexFog",
    u"DiffuseTexFog", u"Shadow", u"DiffuseTexNoSpec", nullptr};

// The size is held by address: an extern constant from another translation unit has no known value
// while this table is initialised, but its address can be used.
struct Effect {
    unsigned char id;
    const char16_t* path;
    const char16_t** techniques;
    const unsigned char* data;
    const unsigned int* size;
};

// The id is not the table index: the entry at index 1 carries id 3 and the entry at index 2
// carries id 2. Callers that need the id must go through getGameEffectId.
const Effect EFFECTS[NR_GAME_EFFECTS] = {
    {1, u"shaders/gouraud.fxo", LIT_TECHNIQUES, dorvanex_effect::GOURAUD,
     &dorvanex_effect::GOURAUD_SIZE},
    {3, u"shaders/phong.fxo", LIT_TECHNIQUES, dorvanex_effect::PHONG, &dorvanex_effect::PHONG_SIZE},
    {2, u"shaders/vtxblend.fxo", BLEND_TECHNIQUES, dorvanex_effect::VTXBLEND,
     &dorvanex_effect::VTXBLEND_SIZE},
};

} // namespace

unsigned char getGameEffectId(const GAME_EFFECT effect) {
    ZQ_ASSERT(effect < NR_GAME_EFFECTS, "effect out of range");
    return EFFECTS[effect].id;
}

const char16_t* getGameEffectPath(const GAME_EFFECT effect) {
    ZQ_ASSERT(effect < NR_GAME_EFFECTS, "effect out of range");
    return EFFECTS[effect].path;
}

const char16_t** getGameEffectTechniques(const GAME_EFFECT effect) {
    ZQ_ASSERT(effect < NR_GAME_EFFECTS, "effect out of range");
    return EFFECTS[effect].techniques;
}

ZqGlShader* createGameEffect(const GAME_EFFECT effect) {
    ZQ_ASSERT(effect < NR_GAME_EFFECTS, "effect out of range");
    const Effect& e = EFFECTS[effect];
    return ZqGlShader::create(e.id, e.path, e.data, *e.size, nullptr, e.techniques);
}
