/*
 * Draws textured, tinted quads on OpenGL 3.3 with one program, one vertex array, a streamed vertex
 * buffer and a fixed index buffer, and hands the context back as it found it. The constructor
 * first records the bindings and enable flags it will touch, then builds the program and buffers.
 * Each draw rebuilds the vertex list from the caller's quads, sets every state it relies on,
 * uploads the vertices and issues one indexed draw per run of equal textures. The destructor frees
 * its objects and puts the recorded state back; textures from makeTexture belong to the batch
 * until then.
 */
#include "bench/support/QuadBatch.h"

#include <epoxy/gl.h>

#include <cstdio>

namespace zqbench {

namespace {

// Positions arrive in pixels with y pointing down; for a width of 1024, x = 0, 512 and 1024 map to
// -1, 0 and 1, and y = 0 maps to the top edge at 1.
constexpr const char* VERTEX_SOURCE = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 texCoord;
layout(location = 2) in vec4 colour;
uniform vec2 size;
out vec2 uv;
out vec4 tint;
void main() {
    gl_Position = vec4(position.x / size.x * 2.0 - 1.0, 1.0 - position.y / size.y * 2.0, 0.0, 1.0);
    uv = texCoord;
    tint = colour;
}
)";

// Each fragment is the texel scaled by the vertex colour, so a white quad colour leaves the
// texture as it is.
constexpr const char* FRAGMENT_SOURCE = R"(#version 330 core
in vec2 uv;
in vec4 tint;
uniform sampler2D image;
out vec4 result;
void main() {
    result = texture(image, uv) * tint;
}
)";

// A failed compile is logged but the shader is still returned; the link step then fails and the
// constructor leaves the batch not ok.
GLuint compile(const GLenum kind, const char* const source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint done = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &done);
    if (done == 0) {
        char log[512] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "quad batch shader: %s\n", log);
    }
    return shader;
}

// Saved integer bindings, in m_saved's order.
constexpr GLenum SAVED[] = {GL_CURRENT_PROGRAM, GL_VERTEX_ARRAY_BINDING, GL_ARRAY_BUFFER_BINDING,
                            GL_ACTIVE_TEXTURE,  GL_TEXTURE_BINDING_2D,   GL_SAMPLER_BINDING,
                            GL_BLEND_SRC_RGB,   GL_BLEND_DST_RGB,        GL_BLEND_SRC_ALPHA,
                            GL_BLEND_DST_ALPHA, GL_BLEND_EQUATION_RGB,   GL_BLEND_EQUATION_ALPHA};
// Capability flags that draw sets or clears, read as booleans here and restored in the destructor.
constexpr GLenum FLAGS[] = {GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE, GL_STENCIL_TEST};

} // namespace

QuadBatch::QuadBatch(const uint32_t maxQuads, const float width, const float height)
    : m_maxQuads(maxQuads), m_width(width), m_height(height) {
    // State is read before any change below, including the glActiveTexture and glUseProgram calls,
    // so the saved values are the caller's.
    for (size_t i = 0; i < std::size(SAVED); ++i) {
        glGetIntegerv(SAVED[i], &m_saved[i]);
    }
    for (size_t i = 0; i < std::size(FLAGS); ++i) {
        m_savedFlags[i] = glIsEnabled(FLAGS[i]) == GL_TRUE;
    }
    glActiveTexture(GL_TEXTURE0);
    const GLuint vs = compile(GL_VERTEX_SHADER, VERTEX_SOURCE);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, FRAGMENT_SOURCE);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    // On a failed link nothing else is created: m_program stays 0, ok() reports false, and the
    // destructor's deletes of zero names do nothing.
    if (linked == 0) {
        glDeleteProgram(program);
        return;
    }
    m_program = program;
    m_sizeUniform = glGetUniformLocation(program, "size");
    glUseProgram(program);
    // The sampler reads texture unit 0, the unit draw binds each texture on.
    glUniform1i(glGetUniformLocation(program, "image"), 0);

    glGenVertexArrays(1, &m_vao);
    glBindVertexArray(m_vao);
    glGenBuffers(1, &m_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    // Room for the largest frame, maxQuads quads of four vertices each; draw re-specifies the same
    // size every frame.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(maxQuads * 4 * sizeof(Vertex)), nullptr,
                 GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, colour)));
    // A quad's vertices go top-left, top-right, bottom-left, bottom-right, so 0,1,2 and 2,1,3 are
    // its two triangles; quad 2 has base 8 and indices 8,9,10,10,9,11. The 16-bit indices reach
    // every vertex only while 4 * maxQuads is at most 65536.
    std::vector<uint16_t> indices;
    for (uint32_t q = 0; q < maxQuads; ++q) {
        const auto b = static_cast<uint16_t>(4 * q);
        for (const uint16_t i : {0, 1, 2, 2, 1, 3}) {
            indices.push_back(static_cast<uint16_t>(b + i));
        }
    }
    glGenBuffers(1, &m_ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2),
                 indices.data(), GL_STATIC_DRAW);
    // Reserved once, so draw's push_backs do not reallocate while frames stay within maxQuads.
    m_vertices.reserve(maxQuads * 4);
}

QuadBatch::~QuadBatch() {
    glBindVertexArray(0);
    glDeleteBuffers(1, &m_ibo);
    glDeleteBuffers(1, &m_vbo);
    glDeleteVertexArrays(1, &m_vao);
    glDeleteTextures(static_cast<GLsizei>(m_textures.size()), m_textures.data());
    if (m_program != 0) {
        glDeleteProgram(m_program);
    }
    // Bindings go back in the order they need: unit 0's sampler and texture are restored while
    // unit 0 is active, and the saved active unit is restored last.
    glUseProgram(static_cast<GLuint>(m_saved[0]));
    glBindVertexArray(static_cast<GLuint>(m_saved[1]));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(m_saved[2]));
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, static_cast<GLuint>(m_saved[5]));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_saved[4]));
    glActiveTexture(static_cast<GLenum>(m_saved[3]));
    glBlendFuncSeparate(static_cast<GLenum>(m_saved[6]), static_cast<GLenum>(m_saved[7]),
                        static_cast<GLenum>(m_saved[8]), static_cast<GLenum>(m_saved[9]));
    glBlendEquationSeparate(static_cast<GLenum>(m_saved[10]), static_cast<GLenum>(m_saved[11]));
    for (size_t i = 0; i < std::size(FLAGS); ++i) {
        m_savedFlags[i] ? glEnable(FLAGS[i]) : glDisable(FLAGS[i]);
    }
}

bool QuadBatch::drawsCleanly(const std::vector<Quad>& quads) {
    // Errors left by earlier calls are drained, so the check below sees only this draw's.
    while (glGetError() != GL_NO_ERROR) {
    }
    draw(quads);
    // Waits for the device to carry out the draw before reading the error state.
    glFinish();
    return glGetError() == GL_NO_ERROR;
}

uint32_t QuadBatch::makeTexture(const uint32_t width, const uint32_t height) {
    // Every texel starts opaque white, then the first row of width texels is made transparent; a 4
    // x 4 texture has 4 zero texels and 12 white ones.
    std::vector<uint32_t> texels(static_cast<size_t>(width) * height, 0xFFFFFFFFu);
    for (uint32_t x = 0; x < width; ++x) {
        texels[x] = 0;
    }
    GLuint texture = 0;
    glActiveTexture(GL_TEXTURE0);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(width),
                 static_cast<GLsizei>(height), 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    m_textures.push_back(texture);
    return texture;
}

void QuadBatch::draw(const std::vector<Quad>& quads) {
    // Quads beyond m_maxQuads are dropped, since the buffers hold no more.
    const size_t n = quads.size() < m_maxQuads ? quads.size() : m_maxQuads;
    m_vertices.clear();
    for (size_t i = 0; i < n; ++i) {
        const Quad& q = quads[i];
        // ARGB to the bytes R, G, B, A in memory.
        const uint32_t c =
            (q.colour & 0xFF00FF00u) | ((q.colour >> 16) & 0xFFu) | ((q.colour & 0xFFu) << 16);
        // For example 0x80FF0000 becomes 0x800000FF: alpha and green stay put, red and blue trade
        // places.
        m_vertices.push_back({q.x, q.y, q.u0, q.v0, c});
        m_vertices.push_back({q.x + q.w, q.y, q.u1, q.v0, c});
        m_vertices.push_back({q.x, q.y + q.h, q.u0, q.v1, c});
        m_vertices.push_back({q.x + q.w, q.y + q.h, q.u1, q.v1, c});
    }
    // The frame's states, as a batch sets them before its draws.
    glUseProgram(m_program);
    glUniform2f(m_sizeUniform, m_width, m_height);
    glBindVertexArray(m_vao);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    glActiveTexture(GL_TEXTURE0);
    // Unbinding any sampler object on unit 0 makes the texture's own filter and wrap parameters
    // apply.
    glBindSampler(0, 0);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    // One upload: the buffer orphaned and filled in the same call.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_maxQuads * 4 * sizeof(Vertex)), nullptr,
                 GL_STREAM_DRAW);
    // Only this frame's vertices are copied; the rest of the buffer is never indexed, because only
    // n quads are drawn.
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(m_vertices.size() * sizeof(Vertex)),
                    m_vertices.data());
    size_t first = 0;
    // Each run of consecutive quads on one texture is one draw: textures A, A, B give 12 indices
    // from byte offset 0, then 6 from offset 24 (quad 2 times 6 indices times 2 bytes).
    while (first < n) {
        size_t last = first + 1;
        while (last < n && quads[last].texture == quads[first].texture) {
            ++last;
        }
        glBindTexture(GL_TEXTURE_2D, quads[first].texture);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(6 * (last - first)), GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(first * 6 * sizeof(uint16_t)));
        first = last;
    }
}

} // namespace zqbench
