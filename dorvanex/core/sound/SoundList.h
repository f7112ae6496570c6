// The sound-effect list: per effect name the record the sound manager plays it by. The
// resource manager reads it from the data set and hands it to the sound manager; it lives in
// the sound layer so that neither needs the other's header for it.
#pragma once

#include <cstdint>
#include <map>
#include <string>

// One record of the list: its four head words (priority, play-count code, exclusive key,
// volume in percent).
struct SoundListRecord {
    uint32_t words[4];
};
using SoundList = std::map<std::u16string, SoundListRecord>;
