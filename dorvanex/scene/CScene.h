// CScene: the stage of an event: the scene objects it owns (stadium, track, stands, crowds,
// big screen, lens flare), the resource list it asks bank 1 for, and the default light it sets
// up at construction. Each event's scene derives from it, fills the request list, and builds
// its objects once the bank has loaded (buildObjects). Objects are updated and drawn in list
// order through their CSPModel slots. Main thread only; the objects queue render objects, so
// the scene must outlive the frame's render queue.
#pragma once

#include "dorvanex/scene/CResourceManifest.h"
#include "zq/zq.h"

#include <cstdint>
#include <memory>
#include <vector>

class CSPModel;

class CScene {
public:
    explicit CScene(uint32_t sceneId);
    virtual ~CScene();
    CScene(const CScene&) = delete;
    CScene& operator=(const CScene&) = delete;

    // True in the base: a scene has nothing to wait for beyond its bank.
    virtual bool isReady() const { return true; }
    // Makes the scene's objects once bank 1 holds its resources; false when one is missing.
    virtual bool buildObjects() = 0;
    // Deletes every object and empties the list.
    virtual void releaseObjects();

    // Hands the request list to the resource manager for bank 1; true.
    bool requestResources();
    void updateObjects(float dt);
    void drawObjects(float dt);

    void setAllDrawEnable(bool on);
    // An index outside the list changes nothing.
    void setObjectDrawEnable(uint32_t i, bool on);
    void setObjectTrans(uint32_t i, float x, float y, float z);
    // Stores the direction and sets it on the default light.
    void setLightDir(const ZqVector3& dir);

    // Takes ownership; null is ignored. The object's index.
    uint32_t addObject(std::unique_ptr<CSPModel> object);
    // Adds {index, kind} to the list handed over by requestResources.
    void addRequest(int32_t index, uint32_t kind);

    uint32_t getSceneId() const { return m_sceneId; }
    uint32_t getNrObjects() const { return static_cast<uint32_t>(m_objects.size()); }
    // Null outside the list.
    CSPModel* getObject(uint32_t i) const;
    const std::vector<CResourceRequest>& getRequests() const { return m_requests; }
    const ZqVector4& getAmbient() const { return m_ambient; }
    const ZqVector4& getLightColor() const { return m_lightColor; }
    const ZqVector3& getLightDir() const { return m_lightDir; }

protected:
    // Left to each scene (11 in every scene made so far).
    uint32_t m_word = 11;
    std::vector<std::unique_ptr<CSPModel>> m_objects;
    uint32_t m_sceneId;
    std::vector<CResourceRequest> m_requests;
    ZqVector4 m_ambient{1.0f, 1.0f, 1.0f, 1.0f};
    ZqVector4 m_lightColor{0.5f, 0.5f, 0.5f, 1.0f};
    ZqVector3 m_lightDir{1.0f, 1.0f, 0.0f};
};
