// Libraries opened at run time: a process that links libzq starts without the codec libraries
// and the movie plug-in, and gets them at their first use.
#include "zq/platform/audio/audio_internal.h"
#include "zq/platform/os/os.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// Whether a library whose file name starts with prefix is mapped into this process.
bool mapped(const std::string& prefix) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find("/" + prefix) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(OpenedLibraries, CodecsAndThePlugInAreLoadedAtTheirFirstUseNotAtStart) {
    for (const char* const name : {"libavcodec.so", "libavformat.so", "libzqmovie.so"}) {
        EXPECT_FALSE(mapped(name)) << name;
    }

    zqp::AudioFormat wma;
    wma.formatTag = zqp::AUDIO_FORMAT_WMA;
    wma.channels = 1;
    wma.sampleRate = 44100;
    wma.avgBytesPerSec = 4000;
    wma.blockAlign = 929;
    wma.bitsPerSample = 16;
    EXPECT_NE(zqp::AudioWmaDecoder::create(wma), nullptr);
    EXPECT_TRUE(mapped("libavcodec.so"));

    // The plug-in is found beside libzq, wherever the program was started from.
    void* const plugIn = zqp::openLibrary("libzqmovie.so");
    ASSERT_NE(plugIn, nullptr);
    EXPECT_NE(zqp::librarySymbol(plugIn, "zqmovieCreatePlayer"), nullptr);
    EXPECT_EQ(zqp::librarySymbol(plugIn, "noSuchEntry"), nullptr);
    EXPECT_TRUE(mapped("libzqmovie.so"));

    testing::internal::CaptureStderr();
    EXPECT_EQ(zqp::openLibrary("libzqnosuchlibrary.so"), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("libzqnosuchlibrary.so"),
              std::string::npos);
}

} // namespace
