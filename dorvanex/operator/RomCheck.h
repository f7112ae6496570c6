// The ROM check: verifies the installed data files against the list that ships with them
// ("TestMenu\path.lst"), one file a line, by a CRC-32 or a plain byte sum over each whole file.
// One process-wide checker, advanced one step a frame by the ROM check page; a step reads at
// most one 8 MiB chunk into the one buffer the checker allocates when it is made.
//
// List line, fields split at commas (runs of commas are one separator), at most 255
// characters:
//   VN2..,/path/from/data,f3,f4,f5,f6,f7,size,f9,value,method
// size decimal; value hex pairs, least significant first, up to four pairs; method "CRC32..."
// or "ADD..." (anything else keeps the method of the line before; the first line sums).
//
// Not the framework's path list check (ZquPathList), which reads another list on its own
// thread. Sizes and counts are 64-bit: a data set past 4 GiB neither wraps the progress nor
// checks a large file over part of it. Files and the list go through the platform's file layer.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char16_t* ROM_LIST_PATH = u"TestMenu\\path.lst";
inline constexpr uint32_t ROM_CHECK_CHUNK = 8u * 1024u * 1024u;
inline constexpr uint32_t ROM_LIST_LINE_MAX = 255;
// The largest list read (a list is a few hundred short lines).
inline constexpr uint64_t ROM_LIST_SIZE_MAX = 16u * 1024u * 1024u;
inline constexpr int32_t ROM_PROGRESS_FULL = 10000;

enum class RomMethod : int32_t { ADD = 0, CRC32 = 1 };

// One line of the list, without its line end. 0 and the outputs written; -1 and nothing written
// when the line does not parse (wrong tag, a field missing, longer than the line limit). An
// unknown method leaves method as it was.
int32_t parseRomListLine(const char* line, std::string& path, uint64_t& size, uint32_t& expected,
                         RomMethod& method);

// Makes the checker when there is none and reads the list (its sizes summed into the total).
// A list that cannot be read leaves a checker that answers -1 from its first step.
void createRomChecker(const char16_t* listPath = ROM_LIST_PATH);
// The same over a list image in memory (the fuzz target and tests), reading files in chunks of
// chunkSize bytes (0 is taken as 1): the fuzz target makes a checker per input and cannot
// afford the game's buffer each time.
void createRomCheckerFromImage(const std::vector<uint8_t>& list,
                               uint32_t chunkSize = ROM_CHECK_CHUNK);
// One step: 0 working, 1 one more file matched, 2 all files matched, -1 a file failed (missing,
// a folder, unreadable, short, a line that does not parse, a value that differs); 2 and -1
// repeat on every later call. -1 without a checker.
int32_t stepRomCheck();
// 0..10000 and more (hundredths of a percent): past 10000 when files are larger than listed;
// 10000 once everything listed is read (also when every listed size is 0).
int32_t getRomCheckProgress();
void destroyRomChecker();

namespace romcheck::test {
// The checker's byte counts: listed total and read so far.
uint64_t total();
uint64_t processed();
// The checker's CRC-32 (the value of calcCrc32, computed faster).
uint32_t crc32(uint32_t running, const void* data, uint64_t size);
} // namespace romcheck::test
