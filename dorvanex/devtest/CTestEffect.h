// CTestEffect (chapter 34): a particle effect archive loaded from a path and played at the
// origin. Three lines under "Effect test": "select Effect File" (Enter opens the path prompt;
// a file that cannot be read or loaded shows "cannot load <path>" and plays nothing), the
// scale (Left and Right by 0.1, not below 0) and play/stop (Left plays, Right stops). Up and
// Down move between the lines while the prompt is closed.
#pragma once

#include "dorvanex/devtest/CDevChapter.h"
#include "dorvanex/devtest/CPathPrompt.h"

#include <cstdint>
#include <memory>
#include <string>

class CPmEffectSet;

class CTestEffect : public CDevChapter {
public:
    enum class Line : int32_t { SELECT = 0, SCALE = 1, PLAY = 2 };
    static constexpr int32_t NR_LINES = 3;
    static constexpr float SCALE_STEP = 0.1f;

    CTestEffect();
    ~CTestEffect() override;
    CTestEffect(const CTestEffect&) = delete;
    CTestEffect& operator=(const CTestEffect&) = delete;

    void release() override;

    const CPathPrompt& prompt() const { return m_prompt; }
    bool isLoading() const { return m_loadRequest != 0; }
    bool isPlaying() const;
    // The loaded archive's set; null before one loaded.
    const CPmEffectSet* getEffectSet() const { return m_set.get(); }
    float getScale() const { return m_scale; }
    const std::string& getMessage() const { return m_message; }

private:
    bool onCreate() override;
    bool onUpdate(float timeTick) override;
    void compose() override;
    void renderView(float timeTick) override;
    void startLoad(const std::string& path);
    void pollLoad();
    void play();
    void stop();
    // The instance's root scaled by the chosen scale about the origin.
    void applyScale();

    CPathPrompt m_prompt;
    int32_t m_cursor = 0;
    float m_scale = 1.0f;
    std::unique_ptr<CPmEffectSet> m_set;
    uint64_t m_handle = 0;
    uint32_t m_loadRequest = 0;
    std::string m_loadPath;
    std::string m_message;
    int32_t m_cameraIndex = -1;
};
