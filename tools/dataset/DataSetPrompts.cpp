#include "DataSetPrompts.h"

#include "dorvanex/events/arena/clay/ClayConstants.h"
#include "dorvanex/events/track/100m/Sprint100mConstants.h"
#include "dorvanex/scene/ManifestRows.h"

#include <iterator>

namespace zqds {

std::vector<Caption> withEventPrompts(std::vector<Caption> rows) {
    constexpr uint32_t LAYOUT = manifest_row::PROMPT_LAYOUT;
    namespace sprint = sprint100m::layer;
    // Low on the screen, in the middle: clear of the titles and markers of the introductions.
    constexpr int32_t X = 512;
    constexpr int32_t Y = 600;
    const char* const pressAButton = "PRESS A BUTTON";
    const char* const matchColours = "MATCH COLOURS";
    const Caption prompts[] = {
        // The 100 m: the introduction's skip prompt (in, loop, out), the marks, the race.
        {LAYOUT, sprint::PROMPT_IN, false, pressAButton, X, Y},
        {LAYOUT, sprint::PROMPT_LOOP, false, pressAButton, X, Y},
        {LAYOUT, sprint::PROMPT_OUT, false, pressAButton, X, Y},
        {LAYOUT, sprint::MARKS, false, "ON YOUR MARKS", X, Y},
        {LAYOUT, sprint::TAP_SINGLE, false, "TAP 0 AND 2", X, Y},
        // The clay range's button guide; its loop pages through the button of each colour.
        {LAYOUT, clay::GUIDE_IN, false, matchColours, X, Y},
        {LAYOUT, clay::GUIDE_LOOP, false, "0: RED", X, Y},
        {LAYOUT, clay::GUIDE_LOOP, false, "1: YELLOW", X, Y},
        {LAYOUT, clay::GUIDE_LOOP, false, "2: BLUE", X, Y},
        {LAYOUT, clay::GUIDE_OUT, false, matchColours, X, Y},
    };
    rows.insert(rows.end(), std::begin(prompts), std::end(prompts));
    return rows;
}

} // namespace zqds
