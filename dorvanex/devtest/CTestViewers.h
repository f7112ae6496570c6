// The developer's 3D viewers over the 100 m event's data: the stadium scene (CTestscene,
// chapters 32 and 39), the stadium under one of its camera animations (CTestcamera, 36) and a
// 100 m athlete (CTestCharacter, 31). Each loads its resources into the chapter bank, shows
// them from a camera and names what it shows; the scene and character viewers look through the
// debug camera (W A S D, the arrows, the mouse). Main thread only.
#pragma once

#include "dorvanex/devtest/CDevChapter.h"

#include <cstdint>
#include <memory>
#include <vector>

class CCharacter;
class CScene100M;

// What the viewers share: the 100 m stadium scene (optional), a camera, and the frame's 3D
// drawing through the render queue.
class CTestViewer : public CDevChapter {
public:
    CTestViewer();
    ~CTestViewer() override;
    CTestViewer(const CTestViewer&) = delete;
    CTestViewer& operator=(const CTestViewer&) = delete;

    bool load() override;
    bool start() override;
    void release() override;

    const CScene100M* getScene() const { return m_scene.get(); }

protected:
    // The scene's resources are requested when true.
    virtual bool wantsScene() const { return true; }
    // Further chapter-bank requests.
    virtual void requestMore() {}
    // Builds what the viewer shows once the bank is loaded; false gives up the chapter.
    virtual bool build() { return true; }
    // Makes the camera; the debug camera by default.
    virtual void makeCamera();
    void renderView(float timeTick) override;
    virtual void drawObjects(float timeTick);

    std::unique_ptr<CScene100M> m_scene;
    bool m_built = false;
    bool m_requested = false;
};

class CTestscene : public CTestViewer {
public:
    // Chapter 39 hands over to 32 once; 32 stays.
    explicit CTestscene(int32_t number) : m_number(number) {}
    int32_t getNumber() const { return m_number; }

private:
    // Only the chapter that stays builds the stadium.
    bool wantsScene() const override;
    bool onUpdate(float timeTick) override;
    void compose() override;

    const int32_t m_number;
};

class CTestcamera : public CTestViewer {
private:
    void requestMore() override;
    void makeCamera() override;
    bool onUpdate(float timeTick) override;
    void compose() override;
};

class CTestCharacter : public CTestViewer {
public:
    CTestCharacter();
    ~CTestCharacter() override;
    CTestCharacter(const CTestCharacter&) = delete;
    CTestCharacter& operator=(const CTestCharacter&) = delete;

    void release() override;
    const CCharacter* getCharacter() const { return m_character.get(); }

private:
    bool wantsScene() const override { return false; }
    void requestMore() override;
    bool build() override;
    void makeCamera() override;
    bool onUpdate(float timeTick) override;
    void compose() override;
    void drawObjects(float timeTick) override;

    std::unique_ptr<CCharacter> m_character;
    int32_t m_modelId = -1;
    std::vector<int32_t> m_animations;
};
