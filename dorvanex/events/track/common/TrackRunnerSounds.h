// The footfalls and other sounds a sprint runner's clips make (100 m, 110 m): a table of
// {action, frame, male sound, female sound} rows bound as frame events to a human runner's model,
// played in the runners' sound group. Computer runners stay silent. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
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

    // Binds each row whose clip the runner has to its model; nothing for a computer runner. Call
    // once, after the model has loaded: the model keeps pointers into this object.
    void bind(CPlayerBase& runner, const Row* rows, size_t count, Filter filter = nullptr);

private:
    struct Binding {
        const CPlayerBase* runner;
        const Row* row;
        Filter filter;
    };
    static void play(void* binding);

    std::vector<Binding> m_bindings;
};
