// CStartup: the power-on chapter. It arms the I/O board's watchdog, loads the resident bank
// (the start-up list), builds the shared background, the limit timer's display and the
// network indicator over the resident layouts, and hands over to the boot chapter.
#pragma once

#include "dorvanex/flow/CSequence.h"

class CStartup : public CSequence {
public:
    static constexpr uint8_t WATCHDOG_SECONDS = 60;

    bool create() override;
    bool load() override;
    bool isLoadFinished() override;
    bool start() override;
    bool update(float timeTick) override;
    void render(float) override {}
};
