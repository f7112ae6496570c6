/*
 * Owns every part of the particle engine in one function-local Engine, while the class's static
 * pointers give raw access to the same objects. createBody makes the token, the core
 * ParticleManager and the loader, and hands the loader's texture table to the core. The two create
 * overloads then add a shader and, only with a shader, the DxParticle renderer. Instances are
 * owned by Engine::effects and listed without ownership in p_fx_list. drop is the path that fully
 * undoes an instance. sysInit must run before instances can be made, since ZquPmEffect::create
 * refuses while p_fx_list is null.
 */
#include "zq/u/pm/ZquPmManager.h"

#include "zq/gl/ZqGlShader.h"
#include "zq/u/pm/DxParticle_internal.h"
#include "zq/u/pm/ParticleManager_internal.h"
#include "zq/u/pm/ZquPmFileLoader.h"

#include <algorithm>
#include <cmath>
#include <new>

ZQPM_BEGIN

ZquPmManager* ZquPmManager::gpm = nullptr;
ZqGlShader* ZquPmManager::shader = nullptr;
ParticleManager* ZquPmManager::pm = nullptr;
ZquPmFileLoader* ZquPmManager::loader = nullptr;
DxParticle* ZquPmManager::dxParticle = nullptr;
std::vector<ZquPmEffect*>* ZquPmManager::p_fx_list = nullptr;
float ZquPmManager::editFPS = 0.0f;
float ZquPmManager::before_tick = 0.0f;
uint64_t ZquPmManager::handle = 0;

namespace {

// What the static pointers point at: owned here.
struct Engine {
    std::unique_ptr<ZquPmManager> token;
    std::unique_ptr<ParticleManager> pm;
    std::unique_ptr<ZquPmFileLoader> loader;
    std::unique_ptr<DxParticle> dx;
    std::unique_ptr<std::vector<ZquPmEffect*>> list;
    std::vector<std::unique_ptr<ZquPmEffect>> effects;
    bool ownShader = false;
};

// Built on first use, so the owned parts live until static destruction unless release or sysQuit
// frees them first.
Engine& engine() {
    static Engine e;
    return e;
}

// Both name lists end with a nullptr entry and are passed as they stand to ZqGlShader::create.
const char16_t* PARAM_NAMES[] = {u"vecZero",    u"vecOne",   u"vecLook",     u"pad",
                                 u"matView",    u"matProj",  u"matViewProj", u"matLocal",
                                 u"matViewInv", u"matRot90", nullptr};
const char16_t* TECHNIQUE_NAMES[] = {u"Default", u"LineParticle", u"RotParticle", nullptr};

} // namespace

void ZquPmManager::sysInit() {
    // Reserving 64 only sets the starting capacity; more instances still fit as the vector grows.
    engine().list = std::make_unique<std::vector<ZquPmEffect*>>();
    engine().list->reserve(64);
    p_fx_list = engine().list.get();
}

void ZquPmManager::sysQuit() {
    // Releasing comes before clearing the list, because release's reset walks p_fx_list to drop
    // every instance and unload its description.
    if (gpm != nullptr) {
        gpm->release();
    }
    engine().effects.clear();
    engine().list.reset();
    p_fx_list = nullptr;
}

// Only a failed token returns null. A null ParticleManager or an out-of-memory loader leaves that
// pointer null and the manager still alive, and the texture table is connected only when both
// exist.
ZquPmManager* ZquPmManager::createBody(const float fps) {
    Engine& e = engine();
    try {
        e.token = std::make_unique<ZquPmManager>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    e.pm = ParticleManager::create();
    try {
        e.loader = std::make_unique<ZquPmFileLoader>();
    } catch (const std::bad_alloc&) {
        e.loader.reset();
    }
    pm = e.pm.get();
    loader = e.loader.get();
    if (pm != nullptr && loader != nullptr) {
        pm->setTextureTable(loader->textureTable());
    }
    editFPS = fps;
    before_tick = 0.0f;
    gpm = e.token.get();
    return gpm;
}

ZquPmManager* ZquPmManager::create(const float fps, const unsigned char shaderNr) {
    if (createBody(fps) == nullptr) {
        return nullptr;
    }
    shader = ZqGlShader::create(shaderNr, u"shaders/ParticleMagic.fxo",
                                u"shaders/ParticleMagic.fxo", PARAM_NAMES, TECHNIQUE_NAMES);
    // Only a shader made here is marked as owned, so release frees it and never frees one the
    // caller passed in.
    engine().ownShader = shader != nullptr;
    if (shader != nullptr) {
        engine().dx = DxParticle::create();
        dxParticle = engine().dx.get();
        if (dxParticle != nullptr) {
            dxParticle->createPrimitives();
        }
    }
    return gpm;
}

ZquPmManager* ZquPmManager::create(const float fps, ZqGlShader* const given) {
    if (createBody(fps) == nullptr) {
        return nullptr;
    }
    // The caller's shader stays the caller's: ownShader is false, so release only forgets it.
    shader = given;
    engine().ownShader = false;
    if (shader != nullptr) {
        engine().dx = DxParticle::create();
        dxParticle = engine().dx.get();
        if (dxParticle != nullptr) {
            dxParticle->createPrimitives();
        }
    }
    return gpm;
}

int ZquPmManager::release() {
    // Instances are dropped first, while pm and loader still exist, because drop calls
    // pm->releaseEffect and loader->UnLoadPMD.
    reset();
    Engine& e = engine();
    if (shader != nullptr && e.ownShader) {
        ZqGlShader* const def = ZqGlShader::getDefaultShader();
        // Before the owned shader is released, the default shader is switched to technique 0
        // whenever it is not already current with technique 0.
        if (def != nullptr &&
            (ZqGlShader::getCurrent() != def || ZqGlShader::getCurrentTechniqueNr() != 0)) {
            def->setTechnique(0);
        }
        shader->release();
    }
    shader = nullptr;
    e.ownShader = false;
    DxParticle::release(std::move(e.dx));
    dxParticle = nullptr;
    e.pm.reset();
    pm = nullptr;
    e.loader.reset();
    loader = nullptr;
    gpm = nullptr;
    e.token.reset();
    return 0;
}

void ZquPmManager::dropAll() {
    if (p_fx_list == nullptr) {
        return;
    }
    // drop erases the front entry each time, so the loop ends when the list is empty; taking front
    // avoids iterating a vector that is being erased.
    while (!p_fx_list->empty()) {
        drop(p_fx_list->front());
    }
}

void ZquPmManager::reset() {
    dropAll();
    if (pm != nullptr) {
        pm->reset();
    }
}

void ZquPmManager::removeFromList(const ZquPmEffect* const fx) {
    if (p_fx_list != nullptr) {
        // The erase-remove form takes out every copy of fx, not just the first.
        p_fx_list->erase(std::remove(p_fx_list->begin(), p_fx_list->end(), fx), p_fx_list->end());
    }
}

// fx must be non-null. Its param and description are released before the owning unique_ptr is
// erased, which frees fx if Engine::effects holds it.
void ZquPmManager::drop(ZquPmEffect* const fx) {
    if (pm != nullptr) {
        pm->releaseEffect(&fx->m_param);
    }
    removeFromList(fx);
    if (loader != nullptr) {
        loader->UnLoadPMD(fx->m_pmd);
    }
    auto& owned = engine().effects;
    owned.erase(
        std::remove_if(owned.begin(), owned.end(),
                       [fx](const std::unique_ptr<ZquPmEffect>& p) { return p.get() == fx; }),
        owned.end());
}

void ZquPmManager::update(const float dt) {
    if (dxParticle != nullptr) {
        dxParticle->clear();
    }
    // The remainder of the last call is added to dt. For example, editFPS 60 gives s ≈ 16.67 ms;
    // dt 40 from a carry of 0 runs two steps and carries about 6.67 ms.
    float acc = before_tick + dt;
    const auto step = [](const float s) {
        // Instances first, in list order; the ones that end are dropped.
        if (p_fx_list != nullptr) {
            // An index is used because drop erases the current entry; i advances only when the
            // instance is kept.
            for (size_t i = 0; i < p_fx_list->size();) {
                ZquPmEffect* const fx = (*p_fx_list)[i];
                // -1 comes only once an instance is past winding down, one step after it reached
                // STATE_ENDED.
                if (fx->update(s) == -1) {
                    drop(fx);
                } else {
                    ++i;
                }
            }
        }
        if (pm != nullptr) {
            pm->update();
        }
    };
    if (editFPS == 0.0f) {
        // With no edit rate there is one step per call, of size 0, which each instance counts as
        // one frame.
        step(0.0f);
    } else {
        const float s = 1000.0f / editFPS;
        while (acc >= s) {
            step(s);
            acc -= s;
        }
    }
    before_tick = acc;
    // Batches are rebuilt once per call, after all steps, from the renderer buffer cleared at the
    // start.
    if (dxParticle != nullptr && pm != nullptr) {
        dxParticle->build(*pm);
    }
}

void ZquPmManager::draw() {
    // The batches were built by update; the caller sets the surrounding render states.
    if (dxParticle == nullptr || shader == nullptr) {
        return;
    }
    ZqGlTexture* const* const textures = loader != nullptr ? loader->textureTable() : nullptr;
    // Drawn in this order: rotating, then line, then model batches, sharing one texture table
    // (null without a loader).
    dxParticle->drawRot(*shader, textures);
    dxParticle->drawLine(*shader, textures);
    dxParticle->drawModel(*shader, textures);
}

void ZquPmManager::addEffect(ZquPmEffect* const fx) {
    handle += 1;
    // Handles start at 1, and 0 is skipped on wraparound, so a listed instance never has handle 0.
    if (handle == 0) {
        handle = 1;
    }
    fx->m_handle = handle;
    if (p_fx_list != nullptr) {
        p_fx_list->push_back(fx);
    }
}

// Unlike drop, this keeps the description loaded and does not free the instance.
void ZquPmManager::delEffect(ZquPmEffect* const fx) {
    if (pm != nullptr) {
        pm->releaseEffect(&fx->m_param);
    }
    removeFromList(fx);
}

void ZquPmManager::StartEffect(const ZquPm::EMITDATA* const rec, ZquPm::EmitParam* const ep) {
    if (pm != nullptr) {
        pm->startEmitter(rec, ep);
    }
}

ZquPmEffect* ZquPmManager::getEffect(const uint64_t h) {
    if (p_fx_list != nullptr) {
        // Linear search in list order; dropped instances are no longer listed, so their handles
        // give null.
        for (ZquPmEffect* const fx : *p_fx_list) {
            if (fx->m_handle == h) {
                return fx;
            }
        }
    }
    return nullptr;
}

ZqGlTexture* ZquPmManager::getTex(const int n) {
    return loader != nullptr ? loader->getTex(n) : nullptr;
}

int ZquPmManager::getTexNo(const ZqGlTexture* const tex) {
    return pm != nullptr ? pm->getTexNo(tex) : -1;
}

const ZquPm::PMTEXTURE* ZquPmManager::getPmTexture(const ZquPm::PMD_HEADER* const pmd) {
    return loader != nullptr ? loader->getPmTexture(pmd) : nullptr;
}

const ZquPm::PMD_HEADER* ZquPmManager::LoadPMD(const char16_t* const path) {
    return loader != nullptr ? loader->LoadPMD(path) : nullptr;
}

const ZquPm::PMD_HEADER* ZquPmManager::LoadPMD(const void* const image, const uint64_t size) {
    return loader != nullptr ? loader->LoadPMD(image, size) : nullptr;
}

int ZquPmManager::UnLoadPMD(const ZquPm::PMD_HEADER* const pmd) {
    return loader != nullptr ? loader->UnLoadPMD(pmd) : 0;
}

ZquPm::PMTEXTURE* ZquPmManager::LoadPMT(const char16_t* const path) {
    return loader != nullptr ? loader->LoadPMT(path) : nullptr;
}

ZquPm::PMTEXTURE* ZquPmManager::LoadPMT(const void* const image, const uint64_t size,
                                        const char* const path) {
    return loader != nullptr ? loader->LoadPMT(image, size, path) : nullptr;
}

int ZquPmManager::UnLoadPMT(ZquPm::PMTEXTURE* const pmt) {
    return loader != nullptr ? loader->UnLoadPMT(pmt) : 0;
}

// ---- ZquPmEffect --------------------------------------------------------------------------

ZquPmEffect* ZquPmEffect::create(const char16_t* const path, const bool keepBirthRoot) {
    // Both a loader and a list are required; without them no description is loaded.
    if (ZquPmManager::loader == nullptr || ZquPmManager::p_fx_list == nullptr) {
        return nullptr;
    }
    auto fx = std::make_unique<ZquPmEffect>();
    fx->m_pmd = ZquPmManager::loader->LoadPMD(path);
    return start(std::move(fx), keepBirthRoot);
}

ZquPmEffect* ZquPmEffect::create(const void* const image, const uint64_t size,
                                 const bool keepBirthRoot) {
    if (ZquPmManager::loader == nullptr || ZquPmManager::p_fx_list == nullptr) {
        return nullptr;
    }
    auto fx = std::make_unique<ZquPmEffect>();
    fx->m_pmd = ZquPmManager::loader->LoadPMD(image, size);
    return start(std::move(fx), keepBirthRoot);
}

ZquPmEffect* ZquPmEffect::start(std::unique_ptr<ZquPmEffect> fx, const bool keepBirthRoot) {
    // When the description cannot be had, fx goes out of scope here and is freed.
    if (fx->m_pmd == nullptr) {
        return nullptr;
    }
    const ZquPm::PMD_HEADER& d = *fx->m_pmd;
    ZquPm::EmitParam& ep = fx->m_param;
    // The motion block holds its defaults (nothing sets it), with which every motion type
    // stands at the origin with the identity transform.
    ep.motionType = d.motionType;
    ep.transform.setIdentity();
    ep.position.setZero();
    ep.liveTarget = &fx->m_liveTarget;
    ep.tint = ZquPm::Rgb{0, 0, 0};
    ep.scale = 1.0f;
    ep.keepBirthRoot = keepBirthRoot;
    // The texture list may be null when no loaded list's path matches the description.
    ep.texList = ZquPmManager::getPmTexture(fx->m_pmd);
    fx->m_loop = d.loop;
    fx->m_length = d.length;
    fx->m_elapsed = 0.0f;
    fx->m_state = STATE_RUNNING;
    // The frame limit for edit rate 0 is frameRate × length through truncI32, clamped at 0. For
    // example, 30 and 2.5 give 75 frames.
    fx->m_frameLimit = static_cast<uint32_t>(
        std::max(0, ZquPm::truncI32(static_cast<double>(d.frameRate) * d.length)));
    fx->m_frameCounter = 0;
    // Emitters start before the instance is owned, listed and given a handle.
    fx->startEmitters();
    ZquPmEffect* const out = fx.get();
    engine().effects.push_back(std::move(fx));
    ZquPmManager::addEffect(out);
    return out;
}

void ZquPmEffect::startEmitters() {
    for (const ZquPm::EMITDATA& rec : m_pmd->emitters) {
        ZquPmManager::StartEffect(&rec, &m_param);
    }
}

int ZquPmEffect::release() {
    ZquPmManager::drop(this);
    return 0;
}

int ZquPmEffect::update(const float step) {
    switch (m_state) {
    case STATE_RUNNING: {
        bool done = false;
        // A zero step counts frames against m_frameLimit. Otherwise the millisecond step is scaled
        // to seconds and compared with m_length, so a 20 ms step and a length of 0.1 end after
        // about five steps.
        if (step == 0.0f) {
            ++m_frameCounter;
            done = m_frameCounter >= m_frameLimit;
        } else {
            m_elapsed += step * 0.001f;
            done = m_elapsed >= m_length;
        }
        if (done) {
            // Emitters that run "until the effect ends" end here: left alone they would keep
            // a winding-down instance alive for ever, and pile up on every loop.
            if (ZquPmManager::pm != nullptr) {
                ZquPmManager::pm->endOpenEmitters(&m_param);
            }
            // A looping instance restarts its clock and its emitters and never winds down, unless
            // setLoop clears the flag.
            if (m_loop != 0) {
                m_frameCounter = 0;
                m_elapsed = 0.0f;
                startEmitters();
            } else {
                m_state = STATE_WINDING_DOWN;
            }
        }
        return 0;
    }
    case STATE_WINDING_DOWN:
        // Ending waits for the core to report no emitters and no particles left for this
        // instance's param.
        if (m_param.emitterCount == 0 && m_param.particleCount == 0) {
            m_state = STATE_ENDED;
        }
        return 0;
    // STATE_ENDED and any unknown state report -1, so the caller drops the instance.
    default:
        return -1;
    }
}

void ZquPmEffect::setRoot(const ZqMatrix* const m, const bool byReference) {
    // A null matrix leaves the current root unchanged.
    if (m == nullptr) {
        return;
    }
    if (byReference) {
        m_param.root = m;
    } else {
        m_param.ownRoot = *m;
        m_param.root = &m_param.ownRoot;
    }
}

void ZquPmEffect::setPos(const ZqVector3& p) {
    // setPos and getPos touch only ownRoot. When the root was set by reference, they neither move
    // nor read it.
    m_param.ownRoot.setTrans(p);
}

void ZquPmEffect::getPos(ZqVector3& p) const {
    m_param.ownRoot.getTrans(p);
}

ZQPM_END
