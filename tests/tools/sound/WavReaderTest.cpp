// The sound tool's WAV reader on files ffmpeg wrote: extensible PCM (what ffmpeg writes past
// 48 kHz or 16 bits) is taken as PCM, and every file that is refused names its real reason.
#include "tests/support/FileTestSupport.h"
#include "tests/support/GoldenImage.h"
#include "tools/sound/ZqSdWriter.h"

#include <gtest/gtest.h>

namespace {

std::vector<uint8_t> fixture(const std::string& name) {
    return readBytes(zqtest::goldenPath("sound/" + name));
}

TEST(WavReader, TakesExtensiblePcm) {
    // 16-bit mono at 96 kHz, a 1 kHz sine of amplitude 1/8 over 4 ms.
    std::vector<uint8_t> bytes = fixture("ext_pcm16_96k.wav");
    ASSERT_GT(bytes.size(), 40u);
    zqsdw::Pcm pcm;
    std::string error;
    ASSERT_TRUE(zqsdw::readWav(bytes, pcm, error)) << error;
    EXPECT_EQ(pcm.sampleRate, 96000u);
    EXPECT_EQ(pcm.channels, 1);
    ASSERT_EQ(pcm.samples.size(), 384u);
    EXPECT_EQ(pcm.samples[0], 0);
    EXPECT_NEAR(pcm.samples[24], 4096, 8); // a quarter period in
    EXPECT_NEAR(pcm.samples[72], -4096, 8);

    // The sound format stops at 50 kHz: that is what the writer then says.
    std::vector<uint8_t> sound;
    EXPECT_FALSE(zqsdw::writeSound(pcm, zqsdw::Options{}, sound, error));
    EXPECT_NE(error.find("rate"), std::string::npos) << error;

    // The same file marked 48 kHz goes all the way through.
    const uint32_t rate = 48000;
    const uint32_t avgBytes = rate * 2;
    for (int i = 0; i < 4; ++i) {
        bytes[24 + i] = static_cast<uint8_t>(rate >> (8 * i));
        bytes[28 + i] = static_cast<uint8_t>(avgBytes >> (8 * i));
    }
    ASSERT_TRUE(zqsdw::readWav(bytes, pcm, error)) << error;
    EXPECT_TRUE(zqsdw::writeSound(pcm, zqsdw::Options{}, sound, error)) << error;
}

TEST(WavReader, RefusalsNameTheirReason) {
    const struct {
        int line;
        const char* file;
        const char* reason;
    } rows[] = {
        {__LINE__, "ext_float_96k.wav", "sub-format is not PCM"},
        {__LINE__, "ext_pcm24_44k.wav", "only 8- or 16-bit samples are taken (24 bits)"},
        {__LINE__, "ext_pcm16_3ch.wav", "only 1 or 2 channels are taken (3)"},
        // ffmpeg -rf64 always: 64-bit sizes in a ds64 chunk, the RIFF and data ones left at -1.
        {__LINE__, "rf64_stereo_8k.wav", "an RF64 file"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        zqsdw::Pcm pcm;
        std::string error;
        EXPECT_FALSE(zqsdw::readWav(fixture(row.file), pcm, error));
        EXPECT_NE(error.find(row.reason), std::string::npos) << error;
    }
}

// ffmpeg's 16-bit stereo at 8 kHz (4 ms of a 1 kHz sine), its header rewritten the ways files
// from elsewhere get it wrong: the fmt chunk starts at byte 12, the data chunk at 36.
TEST(WavReader, HeadersThatDoNotDescribeTheSamplesAreRefused) {
    const std::vector<uint8_t> good = fixture("pcm16_stereo_8k.wav");
    ASSERT_EQ(good.size(), 172u);
    zqsdw::Pcm pcm;
    std::string error;
    ASSERT_TRUE(zqsdw::readWav(good, pcm, error)) << error;
    EXPECT_EQ(pcm.frames(), 32u);

    // A block align of 3 for frames of 4 bytes.
    std::vector<uint8_t> align = good;
    align[32] = 3;
    // WAVE_FORMAT_EXTENSIBLE with only the 2-byte extension size: 18 bytes, no sub-format.
    std::vector<uint8_t> shortExt(good.begin(), good.begin() + 16);
    const uint8_t fmt18[] = {18, 0, 0, 0, 0xFE, 0xFF};
    shortExt.insert(shortExt.end(), std::begin(fmt18), std::end(fmt18));
    shortExt.insert(shortExt.end(), good.begin() + 22, good.begin() + 36);
    shortExt.insert(shortExt.end(), {0, 0});
    shortExt.insert(shortExt.end(), good.begin() + 36, good.end());
    shortExt[4] = static_cast<uint8_t>(shortExt.size() - 8);

    const struct {
        int line;
        const std::vector<uint8_t>& file;
        const char* reason;
    } rows[] = {
        {__LINE__, align, "block align of 3 bytes does not fit 2 channel(s) of 16 bits"},
        {__LINE__, shortExt,
         "extensible format chunk of 18 bytes is too short to name a sub-format"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        error.clear();
        EXPECT_FALSE(zqsdw::readWav(row.file, pcm, error));
        EXPECT_NE(error.find(row.reason), std::string::npos) << error;
    }
}

// ffmpeg writing to a pipe cannot go back to fill in the sizes: the RIFF and data chunk sizes
// stay 0xFFFFFFFF and the samples run to the end of the file, as ffmpeg reads them back. The
// same 4 ms as pcm16_stereo_8k.wav, with ffmpeg's LIST chunk before the data.
TEST(WavReader, PipeOutputReadsToTheEndOfTheFile) {
    zqsdw::Pcm want;
    zqsdw::Pcm got;
    std::string error;
    ASSERT_TRUE(zqsdw::readWav(fixture("pcm16_stereo_8k.wav"), want, error)) << error;
    std::vector<uint8_t> pipe = fixture("pipe_stereo_8k.wav");
    ASSERT_TRUE(zqsdw::readWav(pipe, got, error)) << error;
    EXPECT_EQ(got.sampleRate, 8000u);
    EXPECT_EQ(got.channels, 2);
    EXPECT_EQ(got.samples, want.samples);

    // Only the data chunk may run to the end: the LIST chunk (at byte 36) at that size is a
    // chunk that runs past the file.
    for (size_t i = 40; i < 44; ++i) {
        pipe[i] = 0xFF;
    }
    EXPECT_FALSE(zqsdw::readWav(pipe, got, error));
    EXPECT_NE(error.find("a chunk runs past the end of the file"), std::string::npos) << error;
}

// Files ffmpeg wrote that read as WAV but cannot become a sound: each names its own reason.
TEST(WavReader, TheWriterNamesTheConditionThatFailed) {
    const struct {
        int line;
        const char* file;
        const char* reason;
    } rows[] = {
        {__LINE__, "pcm16_800.wav", "sample rate of 800 Hz is outside 1000 to 50000 Hz"},
        {__LINE__, "ext_pcm16_96k.wav", "sample rate of 96000 Hz is outside 1000 to 50000 Hz"},
        {__LINE__, "empty_8k.wav", "no samples"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        zqsdw::Pcm pcm;
        std::string error;
        ASSERT_TRUE(zqsdw::readWav(fixture(row.file), pcm, error)) << error;
        std::vector<uint8_t> sound;
        EXPECT_FALSE(zqsdw::writeSound(pcm, zqsdw::Options{}, sound, error));
        EXPECT_NE(error.find(row.reason), std::string::npos) << error;
    }
}

} // namespace
