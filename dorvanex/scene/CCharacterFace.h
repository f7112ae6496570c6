// CCharacterFace: an athlete's face, a set of small face models that it swaps over time to show
// an expression (blinks, effort, joy), loaded from a ".maf" face file (CFaceFile.h). It follows
// a bone of its character and draws through its own model view, queued or at once. The face
// the resource manager loads owns its models and textures; a character's face is a copy that
// shares them by reference count, so any number of athletes show one loaded face.
// A file that fails its checks loads as an empty face (false) that made nothing. Main thread
// only.
#pragma once

#include "dorvanex/scene/CSPModel.h"
#include "zq/zq.h"

#include <cstdint>
#include <memory>
#include <vector>

class CSPBoneNoBlendAnim;
class ZqGlModel;
class ZqGlTexture;

class CCharacterFace {
public:
    static constexpr int32_t NO_EXPRESSION = -1;

    CCharacterFace();
    // A copy of a loaded face: the same models, textures and expressions, each model and
    // texture with one more reference; its own expression state, unattached.
    explicit CCharacterFace(const CCharacterFace& source);
    CCharacterFace& operator=(const CCharacterFace&) = delete;
    virtual ~CCharacterFace();

    // Reads a face file: name names the models ("<name>_MODEL_<i>") and must be unique among
    // faces. False, with the face left empty, for a file that fails any check or a model or
    // texture the framework refuses.
    virtual bool load(const char16_t* name, const void* data, uint32_t size);
    // Steps the current expression by dt seconds.
    virtual void update(float dt);
    // Queued, or at once; dt in seconds (unused by the models).
    virtual void draw(float dt);
    virtual void drawImmediate(float dt);

    // Makes expression index current from its first key; an index outside the face's
    // expressions is ignored.
    void setExpression(int32_t index, bool loop);
    // Follows bone of character; null leaves the face at the identity.
    void attach(CSPBoneNoBlendAnim* character, int32_t bone);

    // The model view the face draws through (visibility, draw enable, shadow and alpha).
    CSPModel& getModelView() { return m_view; }
    const CSPModel& getModelView() const { return m_view; }

    uint32_t getNrExpressions() const { return static_cast<uint32_t>(m_expressions.size()); }
    uint32_t getNrModels() const { return static_cast<uint32_t>(m_models.size()); }
    uint32_t getNrTextures() const { return static_cast<uint32_t>(m_textures.size()); }
    ZqGlModel* getModel(uint32_t i) const;
    // The textures of model i by its texture slots (null where no record matched).
    const std::vector<ZqGlTexture*>* getModelTextures(uint32_t i) const;
    ZqGlTexture* getTexture(uint32_t i) const;
    int32_t getCurrentExpression() const { return m_current; }
    // The model index of the current key, -1 when no expression is current.
    int32_t getCurrentModel() const;
    int32_t getCurrentKey() const;
    float getExpressionTime() const;
    bool isPlaying() const;
    const CSPBoneNoBlendAnim* getParent() const { return m_pParent; }
    int32_t getParentBone() const { return m_parentBone; }
    const ZqMatrix& getFaceWorld() const { return m_faceWorld; }

private:
    struct ModelEntry {
        ZqGlModel* model = nullptr;
        std::vector<ZqGlTexture*> textures;
    };
    struct Key {
        uint32_t model = 0;
        float time = 0.0f;
    };
    struct Expression {
        std::vector<Key> keys;
        int32_t currentKey = 0;
        float time = 0.0f;
        bool loop = false;
        bool playing = false;
    };

    void releaseAll();
    // Face world and model choice before either draw; false when nothing is shown.
    bool prepareDraw();

    std::vector<ZqGlTexture*> m_textures;
    std::vector<Expression> m_expressions;
    std::vector<ModelEntry> m_models;
    int32_t m_current = NO_EXPRESSION;
    CSPModel m_view{CSPModel::GROUP_CHARACTER};
    CSPBoneNoBlendAnim* m_pParent = nullptr;
    int32_t m_parentBone = 0;
    ZqMatrix m_faceWorld = ZqMatrix::UNIT;
};
