// The javelin's flight patterns chosen for a run: the camera's draw answers so that the first
// attempt flies `first` and the second `second` (which the camera draws among the four the first
// left). For the tests that fly every pattern.
#pragma once

#include "dorvanex/event/CGameDirector.h"
#include "dorvanex/events/track/javelin/CJavelinDirector.h"
#include "tests/support/EventRun.h"

#include <cstdint>
#include <memory>

namespace javelin_test {

inline void flyPatterns(zqtest::EventRun& run, const int32_t first, const int32_t second) {
    auto calls = std::make_shared<int32_t>(0);
    run.onMade([first, second, calls](CGameDirector& d) {
        static_cast<CJavelinDirector&>(d).setPatternDrawForTest([first, second, calls] {
            return static_cast<uint32_t>((*calls)++ == 0 ? first
                                                         : (second > first ? second - 1 : second));
        });
    });
}

} // namespace javelin_test
