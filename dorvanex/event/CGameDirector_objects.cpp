// The event's objects: athletes, key items and the scene through the chapter phases, their
// frame updates and drawing, and their release. Every loop asks every object, also after one
// answered false; a missing object is skipped.
#include "dorvanex/event/CGameDirector.h"

#include "dorvanex/event/CPlayerBase.h"
#include "dorvanex/scene/CKeyItem.h"
#include "dorvanex/scene/CPmEffectSystem.h"
#include "dorvanex/scene/CScene.h"

bool CGameDirector::createObjects() {
    // The athletes are made whole by their constructors. Each key item's first step queues its
    // resources with the scene's, then the scene's creation step; a scene that is not ready to
    // be built on stops the creation, and so does a director without one: everything after
    // this runs on the scene.
    bool ok = true;
    for (const std::unique_ptr<CKeyItem>& item : m_keyItems) {
        if (item) {
            ok = item->requestResources() && ok;
        }
    }
    return m_pScene != nullptr && m_pScene->isReady() && ok;
}

bool CGameDirector::isObjectsLoaded() {
    bool ok = true;
    for (const std::unique_ptr<CPlayerBase>& player : m_players) {
        if (player) {
            ok = player->loadResources() && ok;
        }
    }
    if (m_pScene) {
        ok = m_pScene->requestResources() && ok;
    }
    return ok;
}

bool CGameDirector::startObjects() {
    bool ok = true;
    for (const std::unique_ptr<CPlayerBase>& player : m_players) {
        if (player) {
            ok = player->load() && ok;
        }
    }
    for (const std::unique_ptr<CKeyItem>& item : m_keyItems) {
        if (item) {
            ok = item->setup() && item->start() && ok;
        }
    }
    if (m_pScene) {
        ok = m_pScene->buildObjects() && ok;
    }
    return ok;
}

void CGameDirector::updateObjects(const float dt) {
    for (const std::unique_ptr<CPlayerBase>& player : m_players) {
        if (player) {
            player->update(dt);
        }
    }
    for (const std::unique_ptr<CKeyItem>& item : m_keyItems) {
        if (item) {
            item->update(dt);
        }
    }
    if (m_pScene) {
        m_pScene->updateObjects(dt);
    }
    updateEffects(EffectSide::FRAMEWORK, dt);
    if (isBattle()) {
        updateEffects(EffectSide::GAME, dt);
    }
}

void CGameDirector::drawObjects(const float dt) {
    if (m_pScene) {
        m_pScene->drawObjects(dt);
    }
    for (const std::unique_ptr<CKeyItem>& item : m_keyItems) {
        if (item) {
            item->draw(dt);
        }
    }
    for (const std::unique_ptr<CPlayerBase>& player : m_players) {
        if (player) {
            player->draw(dt);
        }
    }
}

void CGameDirector::updateEffects(const EffectSide side, const float dt) {
    if (side == EffectSide::FRAMEWORK) {
        CPmEffectSystem::getInstance()->update(dt);
    } else {
        CP2EffectSystem::getInstance()->update(dt);
    }
}

void CGameDirector::drawEffects(const EffectSide side) {
    if (side == EffectSide::FRAMEWORK) {
        CPmEffectSystem::getInstance()->draw();
    } else {
        CP2EffectSystem::getInstance()->draw();
    }
}

void CGameDirector::releaseObjects() {
    for (std::unique_ptr<CPlayerBase>& player : m_players) {
        if (player) {
            player->stopAllEffects();
            player.reset();
        }
    }
    for (std::unique_ptr<CKeyItem>& item : m_keyItems) {
        if (item) {
            item->releasePlayer();
            item.reset();
        }
    }
    if (m_pScene) {
        m_pScene->releaseObjects();
        m_pScene.reset();
    }
    m_players.clear();
    m_keyItems.clear();
}

void CGameDirector::clearKeyItems() {
    for (std::unique_ptr<CKeyItem>& item : m_keyItems) {
        if (item) {
            item->releasePlayer();
        }
    }
    m_keyItems.clear();
}
