// The ROM check run to its end over a generated set of about 256 MiB (files of 0, 1, 4,095,
// 8 MiB - 1, 8 MiB, 8 MiB + 1 and 64 MiB bytes and many of 100 KiB), once listed with CRC32
// and once with ADD, set against a peer that reads the same files in 8 MiB pieces with read
// and runs zlib's crc32 (a plain summing loop for ADD) over them. Warm (the files are read
// once before), interleaved five times. Goal: at most 1.10x the peer for both methods; the
// closing lines also give the longest single step (goal: at most 16 ms).
#include "dorvanex/operator/RomCheck.h"

#include "bench/support/MedianReport.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint64_t MIB = 1024 * 1024;
constexpr uint64_t KIB100 = 100 * 1024;

struct DataSet {
    std::filesystem::path root;
    std::vector<std::pair<std::string, uint64_t>> files;
    std::string crcList;
    std::string addList;
    double longestStepMs = 0.0;

    DataSet() {
        root =
            std::filesystem::temp_directory_path() / ("zq-bench-rom-" + std::to_string(getpid()));
        std::filesystem::create_directories(root / "data");
        std::filesystem::create_directories(root / "TestMenu");
        std::vector<uint64_t> sizes = {0, 1, 4095, 8 * MIB - 1, 8 * MIB, 8 * MIB + 1, 64 * MIB};
        uint64_t total = 0;
        for (const uint64_t s : sizes) {
            total += s;
        }
        while (total + KIB100 <= 256 * MIB) {
            sizes.push_back(KIB100);
            total += KIB100;
        }
        uint32_t x = 12345;
        std::vector<uint8_t> bytes;
        for (size_t i = 0; i < sizes.size(); ++i) {
            bytes.resize(sizes[i]);
            for (auto& b : bytes) {
                x = x * 1664525u + 1013904223u;
                b = static_cast<uint8_t>(x >> 24);
            }
            const std::string path = "data/f" + std::to_string(i) + ".bin";
            std::ofstream(root / path, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
            files.emplace_back(path, sizes[i]);
            const uint32_t crc =
                static_cast<uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
            uint32_t sum = 0;
            for (const uint8_t b : bytes) {
                sum += b;
            }
            crcList += line(path, sizes[i], crc, "CRC32");
            addList += line(path, sizes[i], sum, "ADD");
        }
        std::filesystem::current_path(root);
    }
    ~DataSet() {
        std::error_code ec;
        std::filesystem::current_path(root.parent_path(), ec);
        std::filesystem::remove_all(root, ec);
    }
    static std::string line(const std::string& path, const uint64_t size, const uint32_t value,
                            const char* method) {
        char hex[9] = {};
        std::snprintf(hex, sizeof hex, "%02X%02X%02X%02X", value & 0xFFu, (value >> 8) & 0xFFu,
                      (value >> 16) & 0xFFu, value >> 24);
        return "VN2,/" + path + ",0,0,0,0,0," + std::to_string(size) + ",0," + hex + "," + method +
               "\n";
    }
};

DataSet& dataSet() {
    static DataSet d;
    return d;
}

// The whole check over a list; false unless it ends with 2.
bool runChecker(const std::string& list, double* longestMs) {
    createRomCheckerFromImage(std::vector<uint8_t>(list.begin(), list.end()));
    int32_t r = 0;
    while (r == 0 || r == 1) {
        const auto t0 = std::chrono::steady_clock::now();
        r = stepRomCheck();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count();
        if (longestMs != nullptr) {
            *longestMs = std::max(*longestMs, ms);
        }
    }
    destroyRomChecker();
    return r == 2;
}

void checker(benchmark::State& state, const bool crc) {
    DataSet& d = dataSet();
    for (auto _ : state) {
        if (!runChecker(crc ? d.crcList : d.addList, &d.longestStepMs)) {
            state.SkipWithError("the check failed");
            break;
        }
    }
}

// The peer: read in 8 MiB pieces, zlib's crc32 or a plain sum.
void peer(benchmark::State& state, const bool crc) {
    DataSet& d = dataSet();
    const auto buffer = std::make_unique<uint8_t[]>(ROM_CHECK_CHUNK);
    for (auto _ : state) {
        uint32_t all = 0;
        for (const auto& [path, size] : d.files) {
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            uint32_t value = 0;
            for (ssize_t n = 1; n > 0;) {
                n = ::read(fd, buffer.get(), ROM_CHECK_CHUNK);
                if (n <= 0) {
                    break;
                }
                if (crc) {
                    value = static_cast<uint32_t>(crc32(value, buffer.get(), static_cast<uInt>(n)));
                } else {
                    for (ssize_t i = 0; i < n; ++i) {
                        value += buffer[static_cast<size_t>(i)];
                    }
                }
            }
            ::close(fd);
            all ^= value;
        }
        benchmark::DoNotOptimize(all);
    }
}

} // namespace

int main(int argc, char** argv) {
    DataSet& d = dataSet();
    // Warm: every file read once, and both lists checked once.
    if (!runChecker(d.crcList, nullptr) || !runChecker(d.addList, nullptr)) {
        std::fprintf(stderr, "the check over the generated set failed\n");
        return 1;
    }
    benchmark::RegisterBenchmark("rom/check-crc32", checker, true)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("rom/read-zlib-crc32", peer, true)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("rom/check-add", checker, false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("rom/read-sum", peer, false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    zqbench::MedianReporter reporter(true);
    if (!zqbench::runRepeated(argc, argv, reporter)) {
        return 1;
    }
    const double crc = reporter.time("rom/check-crc32");
    const double crcPeer = reporter.time("rom/read-zlib-crc32");
    const double add = reporter.time("rom/check-add");
    const double addPeer = reporter.time("rom/read-sum");
    std::printf("\nmedian check CRC32 %.1f ms (peer %.1f ms), ADD %.1f ms (peer %.1f ms)\n", crc,
                crcPeer, add, addPeer);
    zqbench::printFigure("ROM check CRC32 / read + zlib crc32", crcPeer > 0 ? crc / crcPeer : 0,
                         zqbench::Goal::AT_MOST, 1.10);
    zqbench::printFigure("ROM check ADD / read + sum", addPeer > 0 ? add / addPeer : 0,
                         zqbench::Goal::AT_MOST, 1.10);
    zqbench::printFigure("longest step, ms", d.longestStepMs, zqbench::Goal::AT_MOST, 16.0);
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
