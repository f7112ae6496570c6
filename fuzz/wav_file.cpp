// The sound tool's WAV input: samples that read are written as 16-bit PCM and as ADPCM, and
// each file must pass the sound reader's header check.
#include "tools/sound/ZqSdWriter.h"
#include "zq/sd/ZqSdSound.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zqsdw::Pcm pcm;
    std::string error;
    if (!zqsdw::readWav(std::vector<uint8_t>(data, data + size), pcm, error)) {
        return 0;
    }
    // Encoding is the writer's work, not the reader's (the ADPCM encoder tries every predictor
    // on every block): one block's worth is enough.
    if (pcm.samples.size() > 1024) {
        pcm.samples.resize(1024 - 1024 % pcm.channels);
    }
    for (const zqsdw::Encoding encoding : {zqsdw::Encoding::PCM16, zqsdw::Encoding::ADPCM}) {
        zqsdw::Options options;
        options.encoding = encoding;
        // Small blocks: the writer pads a file to 22 blocks a channel and tries 35 starts on
        // each, which for the default 512-byte blocks costs a second an input here.
        options.blockAlign = static_cast<uint16_t>(32 * pcm.channels);
        std::vector<uint8_t> file;
        if (!zqsdw::writeSound(pcm, options, file, error)) {
            continue;
        }
        ZqSdSound::WaveHeader wave;
        if (ZqSdSound::analyzeSound(file.data(), file.size(), &wave) == 0) {
            __builtin_trap();
        }
    }
    return 0;
}
