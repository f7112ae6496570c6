/*
 * Runs the emitters that feed the rotating, line and model particle pools. Emitter slots are
 * linked by their prev and next indices into two lists: a free list headed by m_free and a live
 * list headed by m_live. Index 0 ends both lists, so slot 0 is never handed out. startEmitter
 * moves a slot from the free head to the live head and copies the record into it; endEmitter moves
 * it back. Each update steps the pools, then walks the live emitters: it ends expired ones, emits
 * when one is due, and advances each emitter's motion and cached transform. emit picks a pool by
 * the record's kind, allocates particles there and passes each one an EmitContext; EmitParam
 * counts the emitters and particles of its effect.
 */
#include "zq/u/pm/ParticleManager_internal.h"

#include "zq/u/pm/ZquPmEmit_internal.h"

#include <bit>
#include <new>

ZQPM_BEGIN

using namespace ZquPm;

// Any allocation that fails here throws std::bad_alloc out of the constructor; create turns that
// into a null result.
ParticleManager::ParticleManager()
    : m_rot(std::make_unique<RotParticleManager>()),
      m_line(std::make_unique<LineParticleManager>()),
      m_model(std::make_unique<ModelParticleManager>()),
      m_slots(std::make_unique<Slot[]>(EMITTER_SLOTS)) {
    reset();
}

std::unique_ptr<ParticleManager> ParticleManager::create() {
    try {
        return std::unique_ptr<ParticleManager>(new ParticleManager());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void ParticleManager::reset() {
    const EMITDATA def = EMITDATA::defaults();
    for (uint16_t i = 0; i < EMITTER_SLOTS; ++i) {
        Slot& s = m_slots[i];
        s.rec = def;
        s.age = 0;
        s.source = nullptr;
        s.ep = nullptr;
        s.prev = 0;
        // Only slots 1 to EMITTER_SLOTS - 2 point onward, so the free list runs 1, 2, …,
        // EMITTER_SLOTS - 1 and the last slot and slot 0 both end at 0.
        s.next = (i != 0 && i + 1 < EMITTER_SLOTS) ? static_cast<uint16_t>(i + 1) : 0;
    }
    m_free = 1;
    m_live = 0;
    m_count = 0;
    m_rot->reset();
    m_line->reset();
    m_model->reset();
}

bool ParticleManager::startEmitter(const EMITDATA* const rec, EmitParam* const ep) {
    const uint16_t i = m_free;
    // m_free being 0 means every usable slot is live, so the start fails.
    if (i == 0 || rec == nullptr || ep == nullptr) {
        return false;
    }
    Slot& s = m_slots[i];
    // The slot is taken from the free head and pushed onto the live head; prev links are kept only
    // on the live list.
    m_free = s.next;
    s.prev = 0;
    s.next = m_live;
    if (m_live != 0) {
        m_slots[m_live].prev = i;
    }
    m_live = i;
    ++m_count;
    s.age = 0;
    s.rec = *rec;
    // The first emission uses a transform made from this record, not whatever another
    // emitter last left in a shared record.
    s.rec.transform = emitterTransform(s.rec, scaleInfluence(s.rec, *ep));
    // A cleared key makes the next update recompute the transform, whatever values the slot's old
    // key happens to hold.
    s.transformKeyValid = false;
    s.source = rec;
    s.ep = ep;
    ++ep->emitterCount;
    return true;
}

// i must be a live slot. A slot with prev 0 is the live head, so m_live moves on. The freed slot
// goes to the free head, so the next start reuses it first.
void ParticleManager::endEmitter(const uint16_t i) {
    Slot& s = m_slots[i];
    if (s.prev != 0) {
        m_slots[s.prev].next = s.next;
    } else {
        m_live = s.next;
    }
    if (s.next != 0) {
        m_slots[s.next].prev = s.prev;
    }
    // The count never goes below 0, even if it was already 0.
    if (s.ep != nullptr && s.ep->emitterCount > 0) {
        --s.ep->emitterCount;
    }
    s.ep = nullptr;
    s.source = nullptr;
    s.prev = 0;
    s.next = m_free;
    m_free = i;
    --m_count;
}

void ParticleManager::update() {
    // The pools step before any emitter runs, so particles emitted in this update are first
    // advanced by the next one.
    m_rot->update();
    m_line->update();
    m_model->update();
    // next is read before endEmitter rewrites s.next to point into the free list.
    for (uint16_t i = m_live; i != 0;) {
        Slot& s = m_slots[i];
        const uint16_t next = s.next;
        EMITDATA& r = s.rec;
        const uint64_t a = s.age;
        // Example with delay 5, life 10, interval 3: nothing is emitted at ages 0 to 4, emission
        // happens at ages 5, 8, 11 and 14, and the emitter ends at age 15. A life of 0 never ends
        // by age. Motion below advances during the delay as well.
        if (a >= r.delay) {
            if (r.life != 0 && a >= static_cast<uint64_t>(r.delay) + r.life) {
                endEmitter(i);
                i = next;
                continue;
            }
            // Most emitters emit every step: no division for them.
            const uint64_t interval = r.interval != 0 ? r.interval : 1;
            if (interval == 1 || (a - r.delay) % interval == 0) {
                emit(s);
            }
        }
        // Position moves by the old velocity before the acceleration is added.
        r.position += r.velocity;
        r.position2 += r.velocity;
        r.velocity += r.acceleration;
        r.rotation += r.angularVelocity;
        r.size += r.sizeChange;
        // The key compares raw bit patterns, so any bit change (0.0 to -0.0 included) rebuilds the
        // transform, and an unchanged NaN does not.
        const float f = scaleInfluence(r, *s.ep);
        // Compared in registers, value by value (see ModelParticle::buildWorld).
        const uint32_t key[10] = {
            std::bit_cast<uint32_t>(r.size.x),     std::bit_cast<uint32_t>(r.size.y),
            std::bit_cast<uint32_t>(r.size.z),     std::bit_cast<uint32_t>(r.rotation.x),
            std::bit_cast<uint32_t>(r.rotation.y), std::bit_cast<uint32_t>(r.rotation.z),
            std::bit_cast<uint32_t>(r.position.x), std::bit_cast<uint32_t>(r.position.y),
            std::bit_cast<uint32_t>(r.position.z), std::bit_cast<uint32_t>(f)};
        // The OR of the XORs is nonzero exactly when some value differs, or when no key has been
        // stored yet.
        uint32_t changed = s.transformKeyValid ? 0u : 1u;
        for (int k = 0; k < 10; ++k) {
            changed |= key[k] ^ s.transformKey[k];
        }
        if (changed != 0) {
            r.transform = emitterTransform(r, f, s.transform);
            for (int k = 0; k < 10; ++k) {
                s.transformKey[k] = key[k];
            }
            s.transformKeyValid = true;
        }
        ++s.age;
        i = next;
    }
    ++m_steps;
}

void ParticleManager::emit(Slot& s) {
    const EMITDATA& r = s.rec;
    // Kinds 0, 1 and 2 select the rotating, line and model pool; any other kind emits nothing.
    if (r.kind > 2) {
        return;
    }
    EmitParam& ep = *s.ep;
    const uint16_t base = static_cast<uint16_t>(r.particleLife);
    // A full pool takes nothing, and without a life variation to draw first the emission
    // would end at its first try: a busy scene's emitters end here.
    const bool full = r.kind == 0 ? m_rot->full() : r.kind == 1 ? m_line->full() : m_model->full();
    if (full && r.lifeVariation == 0) {
        return;
    }
    const ZqGlTexture* tex = nullptr;
    // The texture is looked up only for an index below both the list's textureCount and 16;
    // otherwise tex stays null and getTexNo gives -1.
    if (ep.texList != nullptr && r.texture < ep.texList->textureCount && r.texture < 16) {
        tex = ep.texList->textures[r.texture];
    }
    const int texSlot = getTexNo(tex);
    // Models group by shape and blend, e.g. shape 2 with blend 1 gives 7. An out-of-range blend or
    // shape leaves groupOk false, so idx stays 0 and the emission ends.
    const uint32_t group = r.kind == 2 ? r.modelShape * 3 + r.blend : r.blend;
    const bool groupOk = r.blend <= 2 && (r.kind != 2 || r.modelShape <= 3);
    // A base life of 0 makes nothing; and a hostile count, most of whose particles are
    // skipped, must not keep one step busy for billions of turns: no emission tries more than
    // twice the pool's capacity, which is more than it could ever fill.
    if (base == 0) {
        return;
    }
    const uint32_t capacity = r.kind == 0   ? m_rot->capacity()
                              : r.kind == 1 ? m_line->capacity()
                                            : m_model->capacity();
    // Example: with a capacity of 1000, a count of 5000 is cut to 2000 tries.
    const uint32_t tries = r.count < 2 * capacity ? r.count : 2 * capacity;
    const float f = scaleInfluence(r, ep);
    for (uint32_t n = 0; n < tries; ++n) {
        uint16_t life = base;
        if (r.lifeVariation != 0) {
            // A factor that is not positive (NaN included) skips the particle. Otherwise life is
            // truncated, e.g. base 60 with k 0.5 gives 30, and a result of 0 is skipped below.
            const float k = variationFactor(r.lifeVariation);
            if (!(k > 0.0f)) {
                continue;
            }
            life = static_cast<uint16_t>(truncI32(static_cast<double>(base) * k));
        }
        if (life == 0) {
            continue;
        }
        uint16_t idx = 0;
        if (groupOk) {
            switch (r.kind) {
            case 0:
                idx = m_rot->alloc(&ep, texSlot, group);
                break;
            case 1:
                idx = m_line->alloc(&ep, texSlot, group);
                break;
            default:
                idx = m_model->alloc(&ep, texSlot, group);
                break;
            }
        }
        // A full pool ends the emission (mostly at its first try, in a busy scene).
        if (idx == 0) {
            return;
        }
        ++ep.particleCount;
        EmitContext cx{r, ep, f, life, {}};
        if (r.lifeVariation == 0) {
            for (int p = 0; p < PHASE_COUNT; ++p) {
                cx.phase[p] = static_cast<uint16_t>(r.phases[p]);
            }
        } else {
            // Phases scale with the particle's share of the base life: with base 60 and life 30, a
            // phase of 20 becomes 10.
            const float k = static_cast<float>(life) / static_cast<float>(base);
            for (int p = 0; p < PHASE_COUNT; ++p) {
                cx.phase[p] = static_cast<uint16_t>(
                    truncI32(static_cast<double>(r.phases[p]) * static_cast<double>(k)));
            }
        }
        switch (r.kind) {
        case 0:
            m_rot->emit(idx, cx);
            break;
        case 1:
            m_line->emit(idx, cx);
            break;
        default:
            m_model->emit(idx, cx);
            break;
        }
    }
}

// Only emitters of this effect that have no life limit are ended; timed ones run until their life
// expires.
void ParticleManager::endOpenEmitters(const EmitParam* const ep) {
    for (uint16_t i = m_live; i != 0;) {
        const uint16_t next = m_slots[i].next;
        if (m_slots[i].ep == ep && m_slots[i].rec.life == 0) {
            endEmitter(i);
        }
        i = next;
    }
}

// The effect's emitters are ended first, then each pool drops the effect's particles.
void ParticleManager::releaseEffect(const EmitParam* const ep) {
    for (uint16_t i = m_live; i != 0;) {
        const uint16_t next = m_slots[i].next;
        if (m_slots[i].ep == ep) {
            endEmitter(i);
        }
        i = next;
    }
    m_rot->releaseEffect(ep);
    m_line->releaseEffect(ep);
    m_model->releaseEffect(ep);
}

// Returns the first table slot holding tex, searched linearly, or -1 when tex is null, the table
// is unset or tex is absent.
int ParticleManager::getTexNo(const ZqGlTexture* const tex) const {
    if (tex == nullptr || m_texTable == nullptr) {
        return -1;
    }
    for (uint32_t i = 0; i < PM_TEXTURE_SLOTS; ++i) {
        if (m_texTable[i] == tex) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Returns the slot's working copy, which update keeps changing, not the source record it was
// started from.
const EMITDATA* ParticleManager::findEmitter(const EMITDATA* const rec,
                                             const EmitParam* const ep) const {
    for (uint16_t i = m_live; i != 0; i = m_slots[i].next) {
        if (m_slots[i].source == rec && m_slots[i].ep == ep) {
            return &m_slots[i].rec;
        }
    }
    return nullptr;
}

ZQPM_END
