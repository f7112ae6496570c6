// The sprint runners' clip sounds bound as frame events.
#include "dorvanex/events/track/common/TrackRunnerSounds.h"

#include "dorvanex/event/CPlayerBase.h"
#include "dorvanex/event/EventSound.h"
#include "dorvanex/scene/CCharacter.h"

namespace {

constexpr uint32_t SOUND_GROUP = 1;

} // namespace

void TrackRunnerSounds::bind(CPlayerBase& runner,
                             const std::initializer_list<std::span<const Row>> tables,
                             const Filter filter) {
    // The non-empty test makes a second call do nothing, so entries the model already points at
    // are never moved.
    if (!runner.isHuman() || runner.getModel() == nullptr || !m_bindings.empty()) {
        return;
    }
    // Reserved whole first: the model keeps pointers to the entries.
    size_t count = 0;
    for (const std::span<const Row> table : tables) {
        // Counts every row, even those whose clip is missing below, so the reserve is an upper
        // bound and push_back never reallocates.
        count += table.size();
    }
    m_bindings.reserve(count);
    for (const std::span<const Row> table : tables) {
        for (const Row& row : table) {
            const ZqGlAnimation* const clip = runner.findAnimation(row.action);
            // Rows whose action the runner has no clip for are dropped silently.
            if (clip != nullptr) {
                m_bindings.push_back({&runner, &row, filter});
                runner.getModel()->addFrameEvent(clip, row.frame, play, &m_bindings.back());
            }
        }
    }
}

// The model calls this at the row's frame; binding points to an entry of m_bindings.
void TrackRunnerSounds::play(void* const binding) {
    const auto* const bound = static_cast<const Binding*>(binding);
    if (bound->filter != nullptr && !bound->filter(*bound->runner, *bound->row)) {
        return;
    }
    // The voice is chosen from the runner's sex each time the sound plays, in group 1 on channel
    // 0.
    EventSound::playSeInGroup(bound->runner->isMale() ? bound->row->male : bound->row->female,
                              SOUND_GROUP, 0);
}
