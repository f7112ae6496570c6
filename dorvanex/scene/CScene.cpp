/*
 * Owns an event stage's objects through unique_ptr in a list, and sets the default light and
 * ambient from the member values when it is constructed. Resource requests collect in m_requests;
 * requestResources hands a terminated copy of them to the resource manager for the chapter bank.
 * Updates and draws visit the objects in list order. The index-based setters check the index
 * through getObject, so an index outside the list changes nothing.
 */
#include "dorvanex/scene/CScene.h"

#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CSPModel.h"

#include <utility>

CScene::CScene(const uint32_t sceneId) : m_sceneId(sceneId) {
    // Members are already initialised here: white ambient, half-grey light colour, direction (1,
    // 1, 0).
    ZqGlLight::setAmbient(m_ambient);
    if (ZqGlLight* const light = ZqGlLight::getDefaultLight(); light != nullptr) {
        light->setColor(m_lightColor);
        light->setDir(m_lightDir);
    }
}

CScene::~CScene() {
    releaseObjects();
}

void CScene::releaseObjects() {
    m_objects.clear();
}

bool CScene::requestResources() {
    // The resource manager reads the list up to its kind-0 end.
    std::vector<CResourceRequest> list = m_requests;
    list.push_back({-1, KIND_NONE});
    CResourceManager::getInstance()->requestList(list.data(), CResourceManager::BANK_CHAPTER);
    return true;
}

void CScene::updateObjects(const float dt) {
    for (const std::unique_ptr<CSPModel>& object : m_objects) {
        object->update(dt);
    }
}

void CScene::drawObjects(const float dt) {
    // Each class's own draw: the animated objects substitute their bones and players.
    for (const std::unique_ptr<CSPModel>& object : m_objects) {
        object->draw(dt, nullptr, nullptr, 0);
    }
}

void CScene::setAllDrawEnable(const bool on) {
    for (const std::unique_ptr<CSPModel>& object : m_objects) {
        object->setDrawEnable(on);
    }
}

void CScene::setObjectDrawEnable(const uint32_t i, const bool on) {
    // getObject answers null past the end, which turns a bad index into no change.
    if (CSPModel* const object = getObject(i); object != nullptr) {
        object->setDrawEnable(on);
    }
}

void CScene::setObjectTrans(const uint32_t i, const float x, const float y, const float z) {
    if (CSPModel* const object = getObject(i); object != nullptr) {
        object->setTransXYZ(x, y, z);
    }
}

void CScene::setLightDir(const ZqVector3& dir) {
    m_lightDir = dir;
    if (ZqGlLight* const light = ZqGlLight::getDefaultLight(); light != nullptr) {
        light->setDir(m_lightDir);
    }
}

uint32_t CScene::addObject(std::unique_ptr<CSPModel> object) {
    if (object != nullptr) {
        m_objects.push_back(std::move(object));
    }
    // The answer is the index of the last slot, which is the new object's.
    return static_cast<uint32_t>(m_objects.size()) - 1;
}

void CScene::addRequest(const int32_t index, const uint32_t kind) {
    m_requests.push_back({index, kind});
}

CSPModel* CScene::getObject(const uint32_t i) const {
    return i < m_objects.size() ? m_objects[i].get() : nullptr;
}
