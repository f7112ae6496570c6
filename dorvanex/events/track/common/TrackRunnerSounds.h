// The footfalls and other sounds a sprint runner's clips make (100 m, 110 m): tables of
// {action, frame, male sound, female sound} rows bound as frame events to a human runner's model,
// played in the runners' sound group. The clips both races share (the marks, the lean at the
// line, the run-out after it and its root-following variant) step at the same frames; their rows
// come from one table here. Computer runners stay silent. Main thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

class CPlayerBase;

class TrackRunnerSounds {
public:
    struct Row {
        int32_t action;
        int32_t frame;
        const char16_t* male;
        const char16_t* female;
    };
    // Whether a row's sound plays now (the runner's own conditions); null plays every row.
    using Filter = bool (*)(const CPlayerBase& runner, const Row& row);

    // The shared clips' actions in an event's action table.
    struct SharedClips {
        int32_t marks;
        int32_t lean;
        int32_t runOut;
        int32_t runOutFollow;
    };
    // An event's footfall sounds.
    struct Footfalls {
        const char16_t* blocks;
        const char16_t* leftMan;
        const char16_t* leftWoman;
        const char16_t* rightMan;
        const char16_t* rightWoman;
    };
    static constexpr size_t NR_SHARED_ROWS = 18;
    using SharedRows = std::array<Row, NR_SHARED_ROWS>;
    // The shared clips' rows: the blocks twice on the marks, then the left and right steps.
    static constexpr SharedRows sharedRows(const SharedClips& clips, const Footfalls& steps) {
        const auto left = [&](const int32_t action, const int32_t frame) {
            return Row{action, frame, steps.leftMan, steps.leftWoman};
        };
        const auto right = [&](const int32_t action, const int32_t frame) {
            return Row{action, frame, steps.rightMan, steps.rightWoman};
        };
        return {{
            {clips.marks, 60, steps.blocks, steps.blocks},
            {clips.marks, 177, steps.blocks, steps.blocks},
            left(clips.lean, 11),
            left(clips.lean, 36),
            right(clips.lean, 25),
            right(clips.lean, 45),
            left(clips.runOutFollow, 20),
            left(clips.runOutFollow, 61),
            left(clips.runOutFollow, 88),
            right(clips.runOutFollow, 41),
            right(clips.runOutFollow, 78),
            left(clips.runOut, 10),
            left(clips.runOut, 34),
            left(clips.runOut, 71),
            left(clips.runOut, 120),
            right(clips.runOut, 22),
            right(clips.runOut, 50),
            right(clips.runOut, 97),
        }};
    }

    // Binds each row of the tables whose clip the runner has to its model; nothing for a
    // computer runner. Call once, after the model has loaded: the model keeps pointers into this
    // object and into the tables, which must outlive it.
    void bind(CPlayerBase& runner, std::initializer_list<std::span<const Row>> tables,
              Filter filter = nullptr);

private:
    struct Binding {
        const CPlayerBase* runner;
        const Row* row;
        Filter filter;
    };
    static void play(void* binding);

    std::vector<Binding> m_bindings;
};
