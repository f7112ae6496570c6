// CShootAim: the clay-shooting aim mark over a shooter's current target: three looping
// billboards of one layer of the event panel's layout, of which the one of the target's colour
// shows. Owned by the heads-up controller; main thread only.
#pragma once

#include "zq/zq.h"

#include <cstdint>
#include <memory>

class CLayoutBillboard;

class CShootAim {
public:
    static constexpr uint32_t NR_COLOURS = 3;

    CShootAim();
    ~CShootAim();
    CShootAim(const CShootAim&) = delete;
    CShootAim& operator=(const CShootAim&) = delete;

    // The three billboards, looping and hidden; false when one cannot be made.
    bool create();
    void show(bool shown);
    bool isVisible() const;
    void setColourIndex(int32_t index);
    int32_t getColourIndex() const { return m_colourIndex; }
    void setPosition(const ZqVector3& position);
    void update(float dt);
    void draw();

private:
    std::unique_ptr<CLayoutBillboard> m_sprites[NR_COLOURS];
    int32_t m_colourIndex = 0;
    ZqVector3 m_position{0.0f, 0.0f, 0.0f};
    bool m_hasPosition = false;
};
