// The effect layer over the two particle engines, on the generated data set: archives load
// into either engine with distinct counters, broken archives are refused, the effect manager
// plays what bank 1 holds on both sides, stops every instance of an id, and every order of
// tearing down leaves no set reachable from a list; the fire bursts keep their schedule.
#include "dorvanex/event/CDirector.h"
#include "dorvanex/event/CPlayerBase.h"
#include "dorvanex/play/EventId.h"
#include "dorvanex/scene/CCommonEffectFire.h"
#include "dorvanex/scene/CEffectManager.h"
#include "dorvanex/scene/CPmEffectSet.h"
#include "dorvanex/scene/CPmEffectSystem.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "dorvanex/scene/PmEngine.h"
#include "tests/support/GameRun.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/HangGuard.h"
#include "tools/arc/ZqArcWriter.h"
#include "tools/effectset/EffectSetWriter.h"
#include "zq/zq.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace {

// Runs body inside a frame with the data set as working folder and both effect systems made;
// everything made is taken down afterwards.
bool withEffects(const std::function<void()>& body, const uint16_t width = 320,
                 const uint16_t height = 240) {
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(zqtest::GameRun::builtDataFolder());
    const bool ran = zqtest::GameRun::inFrame(
        [&] {
            ASSERT_TRUE(CPmEffectSystem::getInstance()->create());
            ASSERT_TRUE(CP2EffectSystem::getInstance()->create());
            body();
            CEffectManager::deleteInstance();
            CCommonEffectFire::deleteInstance();
            CResourceManager::deleteInstance();
            CP2EffectSystem::deleteInstance();
            CPmEffectSystem::deleteInstance();
        },
        width, height);
    std::filesystem::current_path(old);
    return ran;
}

bool loadBank(const std::vector<int32_t>& rows) {
    std::vector<CResourceRequest> list;
    for (const int32_t r : rows) {
        list.push_back({r, KIND_EFFECT_SET});
    }
    list.push_back({-1, KIND_NONE});
    CResourceManager* const rm = CResourceManager::getInstance();
    rm->requestList(list.data(), CResourceManager::BANK_CHAPTER);
    return zqtest::stepLoad("the effect rows to load",
                            [rm] { return rm->loadStep(CResourceManager::BANK_CHAPTER); });
}

// The bytes of an effect row as the data set stores it.
std::vector<uint8_t> effectArchive(const int32_t row) {
    ZqArcFile arc;
    char16_t path[64] = {};
    const CResourceEntry& e = getResourceEntry(static_cast<uint32_t>(row));
    EXPECT_TRUE(getArchivePath(e.archive, path, 64));
    std::vector<uint8_t> out;
    if (!arc.ropen(path)) {
        return out;
    }
    uint32_t size = 0;
    void* const data = arc.load(e.name, 0, &size);
    if (data != nullptr) {
        out.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        ZqMemAlloc::deallocate(data);
    }
    arc.close();
    return out;
}

uint32_t word1(const std::vector<uint8_t>& t) {
    return t.size() < 8 ? 0 : t[4] | t[5] << 8 | t[6] << 16 | static_cast<uint32_t>(t[7]) << 24;
}

const ZqVector3 ORIGIN(0.0f, 0.0f, 0.0f);

} // namespace

TEST(Effects, ArchivesReadWithDistinctCountersAndBrokenOnesAreRefused) {
    EXPECT_TRUE(withEffects([] {
        const std::vector<uint8_t> fire = effectArchive(6);
        ASSERT_FALSE(fire.empty());
        CPmEffectSet a(CPmEffectSet::ENGINE_FRAMEWORK);
        CPmEffectSet b(CPmEffectSet::ENGINE_FRAMEWORK);
        ASSERT_TRUE(a.load(fire.data(), fire.size()));
        const uint32_t first = CPmEffectSet::getTextureListCounter();
        ASSERT_TRUE(b.load(fire.data(), fire.size()));
        EXPECT_EQ(CPmEffectSet::getTextureListCounter(), first + 1);
        // The two lists the engine holds differ in their second word.
        EXPECT_NE(a.getTextureListHandle(), b.getTextureListHandle());
        EXPECT_EQ(a.getSize(), fire.size());

        CPmEffectSet::ArchiveContents c;
        ASSERT_TRUE(CPmEffectSet::readArchive(fire.data(), fire.size(), c));
        std::vector<uint8_t> list = c.list;
        ASSERT_TRUE(CPmEffectSet::writeCounter(list, 77));
        EXPECT_EQ(word1(list), 77u);

        // Without a description, or with a list of 6 bytes: refused, and play answers 0.
        const auto rebuild = [&c](const bool withDescription, const size_t listSize) {
            std::vector<ZqArcEntry> e;
            for (const auto& img : c.images) {
                e.push_back({img.name, img.bytes, 0});
            }
            std::vector<uint8_t> l = c.list;
            l.resize(listSize);
            e.push_back({u"x.pmtb", l, 0});
            if (withDescription) {
                e.push_back({u"x.pmdb", c.description, 0});
            }
            std::vector<uint8_t> image;
            EXPECT_TRUE(ZqArcWriter::build(e, 1, image));
            return image;
        };
        for (const auto& broken : {rebuild(false, c.list.size()), rebuild(true, 6)}) {
            CPmEffectSet s(CPmEffectSet::ENGINE_GAME);
            EXPECT_FALSE(s.load(broken.data(), broken.size()));
            EXPECT_EQ(s.play(false, ORIGIN), 0u);
        }
        const std::vector<uint8_t> junk(40, 0xAB);
        CPmEffectSet s(CPmEffectSet::ENGINE_FRAMEWORK);
        EXPECT_FALSE(s.load(junk.data(), junk.size()));
    }));
}

TEST(Effects, EveryRowPlaysOnBothSidesAndEveryEventListResolves) {
    EXPECT_TRUE(withEffects([] {
        std::vector<int32_t> rows;
        for (int32_t id = 0; id < NR_EFFECT_IDS; ++id) {
            rows.push_back(getEffectResource(id));
        }
        ASSERT_TRUE(loadBank(rows));
        EXPECT_TRUE(CResourceManager::getInstance()->getFailed(1).empty());
        CEffectManager* const m = CEffectManager::getInstance();
        for (int32_t id = 0; id < NR_EFFECT_IDS; ++id) {
            EXPECT_TRUE(m->play(0, id, ORIGIN, false)) << id;
            EXPECT_TRUE(m->play(1, id, ORIGIN, false)) << id;
        }
        // Ids 11 and 18 name the same archive.
        EXPECT_EQ(getEffectResource(11), getEffectResource(18));
        EXPECT_EQ(m->getSet(0, 11), m->getSet(0, 18));
        for (int32_t event = 0; event < static_cast<int32_t>(EVENT_COUNT); ++event) {
            std::vector<int32_t> ids;
            collectEffects(event, ids);
            for (const int32_t id : ids) {
                EXPECT_NE(CResourceManager::getInstance()->getEffectSet(
                              getEffectResource(id), CResourceManager::BANK_CHAPTER),
                          nullptr)
                    << event << " " << id;
            }
        }
        // Out of range and effects the bank lacks play nothing.
        EXPECT_FALSE(m->play(2, 0, ORIGIN, false));
        EXPECT_FALSE(m->play(0, NR_EFFECT_IDS, ORIGIN, false));
        CResourceManager::getInstance()->releaseBank(CResourceManager::BANK_CHAPTER);
        m->clear();
        EXPECT_FALSE(m->play(0, 5, ORIGIN, false));
        EXPECT_FALSE(m->play(1, 5, ORIGIN, false));
    }));
}

TEST(Effects, StopEndsEveryLoopingInstanceAndUpdateDropsEndedOnes) {
    EXPECT_TRUE(withEffects([] {
        ASSERT_TRUE(loadBank({getEffectResource(1), getEffectResource(12)}));
        CEffectManager* const m = CEffectManager::getInstance();
        for (const uint32_t side : {0u, 1u}) {
            for (int i = 0; i < 5; ++i) {
                ASSERT_TRUE(m->play(side, 12, ORIGIN, true));
            }
            EXPECT_EQ(m->getSet(side, 12)->getNrRecords(), 5u);
            m->stop(side, 12);
            EXPECT_EQ(m->getSet(side, 12)->getNrRecords(), 0u);
        }
        // A short pop ends by itself; the set then keeps no records.
        ASSERT_TRUE(m->play(0, 1, ORIGIN, false));
        ASSERT_TRUE(m->play(1, 1, ORIGIN, false));
        for (int i = 0; i < 200; ++i) {
            CPmEffectSystem::getInstance()->update(33.0f);
            CP2EffectSystem::getInstance()->update(33.0f);
        }
        EXPECT_EQ(m->getSet(0, 1)->getNrRecords(), 0u);
        EXPECT_EQ(m->getSet(1, 1)->getNrRecords(), 0u);
        EXPECT_EQ(m->getSet(0, 1)->getState(CPmEffectSet::FIRST_RECORD), CPmEffectSet::STATE_NONE);
    }));
}

TEST(Effects, EveryOrderOfTearingDownIsClean) {
    // 0 clears the effect manager, 1 clears the game engine's system, 2 releases bank 1.
    std::array<int, 3> order{0, 1, 2};
    do {
        EXPECT_TRUE(withEffects([&order] {
            ASSERT_TRUE(loadBank({getEffectResource(0), getEffectResource(6)}));
            CEffectManager* const m = CEffectManager::getInstance();
            ASSERT_TRUE(m->play(0, 6, ORIGIN, true));
            ASSERT_TRUE(m->play(1, 6, ORIGIN, true));
            ASSERT_TRUE(m->play(1, 0, ORIGIN, false));
            for (const int step : order) {
                if (step == 0) {
                    m->clear();
                } else if (step == 1) {
                    CP2EffectSystem::getInstance()->clear();
                } else {
                    CResourceManager::getInstance()->releaseBank(CResourceManager::BANK_CHAPTER);
                }
                // Whatever is left is still playable or gone, never dangling.
                m->stopAll();
                CPmEffectSystem::getInstance()->update(16.0f);
                CP2EffectSystem::getInstance()->update(16.0f);
            }
            EXPECT_EQ(m->getSet(0, 6), nullptr);
            EXPECT_EQ(m->getSet(1, 6), nullptr);
            EXPECT_EQ(CP2EffectSystem::getInstance()->getNrSets(), 0u);
            EXPECT_EQ(CPmEffectSystem::getInstance()->getNrSets(), 0u);
        })) << order[0]
            << order[1] << order[2];
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(Effects, DrawLeavesTheFiveStatesAsFound) {
    EXPECT_TRUE(withEffects([] {
        ZqGlState* const s = ZqGlState::getCurrent();
        ASSERT_NE(s, nullptr);
        s->setZMode(ZqGlState::ZBUFFERMODE_OFF);
        s->setZWriteEnable(true);
        s->setAlphaTestEnable(true);
        s->setAlphaBlendEnable(false);
        s->setCullMode(ZqGlState::CULLMODE_CW);
        CPmEffectSystem::getInstance()->draw();
        CP2EffectSystem::getInstance()->draw();
        EXPECT_EQ(s->getZMode(), ZqGlState::ZBUFFERMODE_OFF);
        EXPECT_TRUE(s->getZWriteEnable());
        EXPECT_TRUE(s->getAlphaTestEnable());
        EXPECT_FALSE(s->getAlphaBlendEnable());
        EXPECT_EQ(s->getCullMode(), ZqGlState::CULLMODE_CW);
    }));
}

TEST(Effects, FireBurstPlaysWhenItsTimeComesAndTheSlotStopsAfterItsLast) {
    EXPECT_TRUE(withEffects([] {
        ASSERT_TRUE(loadBank({5, 6, 7, 8, 9, 10}));
        CCommonEffectFire* const fire = CCommonEffectFire::getInstance();
        CCommonEffectFire::Burst early;
        early.kind = 1;
        CCommonEffectFire::Burst late = early;
        late.startTime = 500.0f;
        fire->addBurst(early);
        fire->addBurst(late);
        fire->startFire();
        CEffectManager* const m = CEffectManager::getInstance();
        fire->update(300.0f); // plays the first; the clock reaches 300
        ASSERT_NE(m->getSet(0, 6), nullptr);
        EXPECT_EQ(m->getSet(0, 6)->getNrRecords(), 1u);
        EXPECT_EQ(fire->getNrBursts(CCommonEffectFire::SLOT_FIRE), 1u);
        fire->update(100.0f); // 400
        fire->update(100.0f); // 500: not yet seen at the start of this update
        EXPECT_EQ(m->getSet(0, 6)->getNrRecords(), 1u);
        EXPECT_TRUE(fire->isActive(CCommonEffectFire::SLOT_FIRE));
        fire->update(100.0f); // the clock has reached 500: plays, and the slot stops
        EXPECT_EQ(m->getSet(0, 6)->getNrRecords(), 2u);
        EXPECT_FALSE(fire->isActive(CCommonEffectFire::SLOT_FIRE));
        EXPECT_EQ(fire->getTime(CCommonEffectFire::SLOT_FIRE), 0.0f);
        // An idle slot keeps its bursts through reset.
        CCommonEffectFire::Burst smoke;
        smoke.kind = 4;
        fire->addBurst(smoke);
        fire->reset();
        EXPECT_EQ(fire->getNrBursts(CCommonEffectFire::SLOT_SMOKE), 1u);
    }));
}

TEST(Effects, ABurstTurnsTheInstanceItStarted) {
    EXPECT_TRUE(withEffects([] {
        ASSERT_TRUE(loadBank({6}));
        CCommonEffectFire* const fire = CCommonEffectFire::getInstance();
        CCommonEffectFire::Burst straight;
        straight.kind = 1;
        CCommonEffectFire::Burst turned = straight;
        turned.startTime = 100.0f;
        turned.turnY = 1.5707964f;
        fire->addBurst(straight);
        fire->addBurst(turned);
        fire->startFire();
        fire->update(100.0f);
        fire->update(100.0f);
        const CPmEffectSet* const set = CEffectManager::getInstance()->getSet(0, 6);
        ASSERT_NE(set, nullptr);
        ASSERT_EQ(set->getNrRecords(), 2u);
        // Record 0 is the newest: turned a quarter about y, its x axis now along -z; the older
        // one keeps its x axis along x.
        ZqMatrix newest(1.0f);
        ZqMatrix oldest(1.0f);
        const PmEngine& engine = getPmEngine(set->getEngine());
        ASSERT_TRUE(engine.getRoot(set->getRecordHandle(0), newest));
        ASSERT_TRUE(engine.getRoot(set->getRecordHandle(1), oldest));
        EXPECT_NEAR(newest.m[0][0], 0.0f, 1e-4f);
        EXPECT_NEAR(std::fabs(newest.m[0][2]), 1.0f, 1e-4f);
        EXPECT_NEAR(oldest.m[0][0], 1.0f, 1e-4f);
    }));
}

TEST(Effects, APlayersEffectAnswersTheInstanceItStarted) {
    EXPECT_TRUE(withEffects([] {
        CDirector sprint(0);
        CPlayerBase runner(5, &sprint);
        ASSERT_TRUE(runner.loadResources());
        ASSERT_FALSE(runner.getEffectIds().empty());
        const int32_t id = runner.getEffectIds().front();
        ASSERT_TRUE(loadBank({getEffectResource(id)}));
        runner.createEffects();
        ASSERT_TRUE(runner.findEffect(id));
        const uint64_t first = runner.playEffect(id, true, ZqVector3(1.0f, 0.0f, 0.0f));
        const uint64_t second = runner.playEffect(id, true, ZqVector3(2.0f, 0.0f, 0.0f));
        EXPECT_NE(first, 0u);
        EXPECT_NE(second, first);
        // The handle is the one of the instance started at the second position.
        const CPmEffectSet* const set = CEffectManager::getInstance()->getSet(0, id);
        ASSERT_NE(set, nullptr);
        ASSERT_EQ(set->getNrRecords(), 2u);
        EXPECT_EQ(set->getRecordHandle(0), second);
        EXPECT_EQ(set->getRecordPosition(0).x, 2.0f);
        runner.stopAllEffects();
    }));
}

TEST(Effects, AFireworkDrawsAlikeOnBothSides) {
    // A red firework (row 6) 500 ms after it went off, drawn over black by either side's
    // engine from the same generator state: the two builds draw the same picture. The data
    // set's particles once had no height (sprites) or no width (lines) and drew nothing.
    zqtest::Image pictures[2];
    EXPECT_TRUE(withEffects(
        [&] {
            ASSERT_TRUE(loadBank({6}));
            ZqGlCamera* const camera = ZqGlCamera::getCurrent();
            ASSERT_NE(camera, nullptr);
            camera->lookAt(ZqVector3(0.0f, 150.0f, -900.0f), ZqVector3(0.0f, 150.0f, 0.0f),
                           ZqVector3(0.0f, 1.0f, 0.0f));
            camera->setPerspectiveFov(0.8f, 4.0f / 3.0f, 10.0f, 10000.0f);
            // The generator's starting state, whatever ran before.
            const PmEngine::RandState start{170, 0, 1};
            CEffectManager* const effects = CEffectManager::getInstance();
            for (uint32_t side = 0; side < 2; ++side) {
                getPmEngine(side).setRandState(start);
                ASSERT_TRUE(effects->play(side, 6, ZqVector3(0.0f, 100.0f, 0.0f), false));
                CEffectSystemBase* const system =
                    side == 0 ? static_cast<CEffectSystemBase*>(CPmEffectSystem::getInstance())
                              : CP2EffectSystem::getInstance();
                for (int frame = 0; frame < 30; ++frame) {
                    system->update(500.0f / 30.0f);
                }
                ZqGlSystem::clear(7, 0xFF000000u, 1.0f, 0);
                system->draw();
                pictures[side] = zqtest::readRenderTarget(*ZqGlSystem::getD3dDevice());
                effects->stop(side, 6);
            }
        },
        1024, 768));
    uint32_t lit = 0;
    for (const uint32_t p : pictures[0].pixels) {
        // Red sparks: more red than green or blue.
        lit += ((p >> 16) & 0xFFu) > 60 && ((p >> 16) & 0xFFu) > 2 * (p & 0xFFu) ? 1 : 0;
    }
    EXPECT_GT(lit, 200u) << "the sparks reach the picture";
    EXPECT_TRUE(zqtest::matchesGolden(pictures[0], "dorvanex/effect_firework.png", 2, 20));
    EXPECT_TRUE(zqtest::imagesMatch(pictures[1], pictures[0], "effect_firework_side1", 0, 0));
}
