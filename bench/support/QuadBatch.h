// The straight sprite batch a careful engineer writes on OpenGL 3.3, as the drawing benchmarks'
// peer: each frame the quads' vertices (position, texture coordinates, colour) go into one
// vertex buffer in one upload, over a fixed index buffer, and each run of quads on one texture
// is one draw, with alpha blending and one small program. It draws on the framework's device,
// into whatever target is bound, and puts back the OpenGL bindings and states it changes when
// it is destroyed, so the device's own view of them stays true.
// Depends on OpenGL (epoxy).
#pragma once

#include <cstdint>
#include <vector>

namespace zqbench {

class QuadBatch {
public:
    // Up to maxQuads quads a frame, positions in pixels of a width x height target.
    QuadBatch(uint32_t maxQuads, float width, float height);
    ~QuadBatch();
    QuadBatch(const QuadBatch&) = delete;
    QuadBatch& operator=(const QuadBatch&) = delete;

    // A texture of the batch's own, width x height, opaque white with a transparent border
    // texel row (the quads sample the same number of texels as the framework's would).
    uint32_t makeTexture(uint32_t width, uint32_t height);

    struct Quad {
        uint32_t texture; // from makeTexture
        float x, y, w, h; // pixels
        float u0, v0, u1, v1;
        uint32_t colour; // 0xAARRGGBB
    };
    // One frame: the quads in order (the caller keeps quads of one texture together), one
    // upload, one draw per run of a texture.
    void draw(const std::vector<Quad>& quads);

    bool ok() const { return m_program != 0; }
    // Draws the quads once, untimed, and tells whether the device took every call without an
    // error (a refused draw would make the batch look cheap).
    bool drawsCleanly(const std::vector<Quad>& quads);

private:
    struct Vertex {
        float x, y, u, v;
        uint32_t colour;
    };
    uint32_t m_maxQuads;
    float m_width;
    float m_height;
    uint32_t m_program = 0;
    int32_t m_sizeUniform = -1;
    uint32_t m_vao = 0;
    uint32_t m_vbo = 0;
    uint32_t m_ibo = 0;
    std::vector<uint32_t> m_textures;
    std::vector<Vertex> m_vertices;
    // The bindings and states put back on destruction.
    int32_t m_saved[12] = {};
    bool m_savedFlags[4] = {};
};

} // namespace zqbench
