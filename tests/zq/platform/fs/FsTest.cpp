/*
 * Tests the zqp layer that maps Windows-style paths onto the native file system. resolvePath turns
 * backslashes and drive letters into native paths, with drives e and f landing in the drive_e and
 * drive_f folders under the scratch root, and falls back to other letter case. The file also
 * covers wildcard matching, the findFirst, findNext and findClose walk, copy, move and remove
 * calls that refuse to replace, folder creation, size and time queries, reads at an offset and
 * fullPath folding. Each test makes a ScratchFolder whose root is the current directory, as the
 * last test checks, so relative names in the cases land under it.
 */
#include "zq/platform/fs/fs.h"
#include "zq/platform/os/utf.h"

#include "tests/support/FileTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <set>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// A refused path becomes the marker "<refused>", so a refusal compares in EXPECT_EQ like any other
// result and shows plainly in a failure message.
std::string resolved(const std::u16string& path) {
    std::string native;
    return zqp::resolvePath(path, native) ? native : std::string("<refused>");
}

} // namespace

// The cases keep a trailing separator, take the drive letter in either case, and stop ".." at the
// drive folder's top, so e:\..\..\x\.\y gives drive_e/x/y. A POSIX absolute path passes unchanged,
// while drive c, both UNC spellings and the empty path are refused.
TEST(FsPath, MapsWindowsPathsAndDrives) {
    ScratchFolder scratch;
    const std::string e = (scratch.root() / "drive_e").string();
    const std::string f = (scratch.root() / "drive_f").string();
    const struct {
        std::u16string path;
        std::string native;
    } cases[] = {
        {u"Arc\\stadium.arc", "Arc/stadium.arc"},
        {u"sound\\se\\", "sound/se/"},
        {u"e:/SPORTS_OPTION\\log\\2026\\12\\10.csv", e + "/SPORTS_OPTION/log/2026/12/10.csv"},
        {u"F:\\SPORTS_OPTION\\testmode.dat", f + "/SPORTS_OPTION/testmode.dat"},
        {u"e:", e + "/"},
        {u"e:\\..\\..\\x\\.\\y", e + "/x/y"},
        {u"/tmp/x", "/tmp/x"},
        {u"c:\\Windows\\x", "<refused>"},
        {u"\\\\server\\share\\x", "<refused>"},
        {u"//server/share", "<refused>"},
        {u"", "<refused>"},
    };
    for (const auto& c : cases) {
        // The message narrows each UTF-16 unit to one char, which reads correctly only because
        // every case here is ASCII.
        EXPECT_EQ(resolved(c.path), c.native) << std::string(c.path.begin(), c.path.end());
    }
}

TEST(FsPath, ANamedDriveFolderThatIsMissingStaysMissing) {
    // A folder the environment names is a mount: when it is gone the drive is dead and no
    // path on it makes it again.
    ScratchFolder scratch;
    const fs::path e = scratch.root() / "drive_e";
    // Removing the folder that stands for drive e makes the drive dead for the checks below.
    fs::remove_all(e);
    // Resolving is still purely textual: the path maps to where the drive would be even though
    // nothing is there.
    EXPECT_EQ(resolved(u"e:/SPORTS_OPTION/testmode.dat"),
              e.string() + "/SPORTS_OPTION/testmode.dat");
    EXPECT_FALSE(zqp::isDirectory(u"e:/"));
    // Opening for writing would have to create the file inside the missing drive folder, so it
    // must fail instead of bringing the folder back.
    EXPECT_EQ(zqp::openFile(u"e:/x.dat", "wb"), nullptr);
    EXPECT_FALSE(zqp::makeDirectories(u"e:/SPORTS_OPTION\\log"));
    // Even the bare drive root is not recreated, and the final check confirms nothing on disk
    // reappeared.
    EXPECT_FALSE(zqp::makeDirectories(u"e:"));
    EXPECT_FALSE(fs::exists(e));
}

TEST(FsPath, DefaultDriveFoldersFollowTheStateDirectory) {
    ScratchFolder scratch;
    // With both drive variables gone, driveFolder has to derive the folders from the state
    // directory.
    unsetenv("DORVANEX_DRIVE_E");
    unsetenv("DORVANEX_DRIVE_F");
    const char* const oldState = std::getenv("XDG_STATE_HOME");
    // The value is copied because the pointer from getenv may not survive the setenv below.
    const std::string saved = oldState != nullptr ? oldState : "";
    setenv("XDG_STATE_HOME", (scratch.root() / "state").c_str(), 1);
    // The folder is XDG_STATE_HOME/dorvanex/ followed by the lowercased drive letter.
    EXPECT_EQ(zqp::driveFolder(u'e'), (scratch.root() / "state/dorvanex/e").string());
    // An uppercase letter gives the same lowercase folder name as a lowercase one.
    EXPECT_EQ(zqp::driveFolder(u'F'), (scratch.root() / "state/dorvanex/f").string());
    // Only e and f have folders; any other letter gives an empty string.
    EXPECT_EQ(zqp::driveFolder(u'c'), "");
    unsetenv("XDG_STATE_HOME");
    const char* const home = std::getenv("HOME");
    // Without XDG_STATE_HOME the base becomes HOME/.local/state; the check is skipped when HOME
    // itself is unset.
    if (home != nullptr) {
        EXPECT_EQ(zqp::driveFolder(u'e'), std::string(home) + "/.local/state/dorvanex/e");
    }
    // The old value is put back only if there was one, so a run that started without the variable
    // ends without it.
    if (oldState != nullptr) {
        setenv("XDG_STATE_HOME", saved.c_str(), 1);
    }
}

TEST(FsPath, FallsBackToAnotherLetterCase) {
    ScratchFolder scratch;
    writeText(scratch.root() / "Data/Sub/File.TXT", "x");
    writeText(scratch.root() / "drive_e/SPORTS_OPTION/Log.csv", "y");
    // The exact name wins where it exists; each missing component is looked up without case;
    // from the first component found in no case the rest stays as given.
    EXPECT_EQ(resolved(u"data\\sub\\file.txt"), "Data/Sub/File.TXT");
    // Data and Sub are found without case; new.txt exists in no case, so it is kept exactly as
    // written.
    EXPECT_EQ(resolved(u"DATA/SUB/new.txt"), "Data/Sub/new.txt");
    // "nothing" exists in no case, so it and everything after it (sub) stay as written, even
    // though a Sub exists elsewhere.
    EXPECT_EQ(resolved(u"data\\nothing\\sub"), "Data/nothing/sub");
    // The drive form is resolved the same way: the drive folder first, then each component without
    // case.
    EXPECT_EQ(resolved(u"E:\\sports_option\\LOG.CSV"),
              (scratch.root() / "drive_e/SPORTS_OPTION/Log.csv").string());
    // An absolute native path under the root is folded component by component too: data becomes
    // Data and SUB becomes Sub.
    EXPECT_EQ(resolved((u"" + zqp::utf8ToUtf16(scratch.root().string()) + u"/data/SUB")),
              (scratch.root() / "Data/Sub").string());
}

// Matching ignores case and must cover the whole name: * takes any run including an empty one, ?
// takes exactly one character, so "*.csv" refuses "10.csv.bak" and an empty pattern matches only
// an empty name.
TEST(FsWildcard, MatchesLikeTheShell) {
    const struct {
        std::u16string pattern;
        std::u16string name;
        bool match;
    } cases[] = {
        {u"*", u"anything.txt", true},
        {u"*.csv", u"10.CSV", true},
        {u"*.csv", u"10.csv.bak", false},
        {u"??.csv", u"10.csv", true},
        {u"??.csv", u"1.csv", false},
        {u"a*b*c", u"aXXbYYc", true},
        {u"a*b*c", u"aXXbYY", false},
        {u"*a", u"banana", true},
        {u"SP*.sound", u"spse.Sound", true},
        {u"x", u"X", true},
        {u"", u"", true},
        {u"", u"a", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zqp::matchWildcard(c.pattern, c.name), c.match)
            << zqp::utf16ToUtf8(c.pattern) << " / " << zqp::utf16ToUtf8(c.name);
    }
}

TEST(FsSearch, ListsMatchesInNameOrderAndEndsCleanly) {
    ScratchFolder scratch;
    writeText(scratch.root() / "log/b.csv", "12345");
    writeText(scratch.root() / "log/a.CSV", "1");
    writeText(scratch.root() / "log/c.txt", "1");
    // A folder whose name fits the pattern is listed as well, so the directory attribute can be
    // checked.
    fs::create_directories(scratch.root() / "log/d.csv");

    zqp::FindData data;
    // The folder is spelled LOG with a backslash, so the search goes through the same case
    // fallback as resolvePath.
    const zqp::FindHandle h = zqp::findFirst(u"LOG\\*.csv", data);
    // A handle of zero means no match or no folder, as the last two calls show.
    ASSERT_NE(h, 0u);
    std::vector<std::string> names{zqp::utf16ToUtf8(data.name)};
    // The first result is the earliest by name, found with the same case-insensitive matching as
    // matchWildcard.
    EXPECT_EQ(data.attributes, zqp::FindData::ATTRIBUTE_NORMAL);
    while (zqp::findNext(h, data)) {
        names.push_back(zqp::utf16ToUtf8(data.name));
        if (names.back() == "b.csv") {
            EXPECT_EQ(data.size, 5u);
        }
        if (names.back() == "d.csv") {
            EXPECT_NE(data.attributes & zqp::FindData::ATTRIBUTE_DIRECTORY, 0u);
        }
    }
    // The names come sorted, c.txt is left out, and "a.CSV" keeps its on-disk spelling.
    EXPECT_EQ(names, (std::vector<std::string>{"a.CSV", "b.csv", "d.csv"}));
    // Once the list is spent, findNext keeps returning false. A second findClose fails, and a
    // closed handle can no longer be stepped.
    EXPECT_FALSE(zqp::findNext(h, data));
    EXPECT_TRUE(zqp::findClose(h));
    EXPECT_FALSE(zqp::findClose(h));
    EXPECT_FALSE(zqp::findNext(h, data));

    EXPECT_EQ(zqp::findFirst(u"log/*.none", data), 0u);
    EXPECT_EQ(zqp::findFirst(u"missing/*", data), 0u);
}

TEST(FsShell, CopyMoveAndDeleteNeverReplace) {
    ScratchFolder scratch;
    writeText(scratch.root() / "a.txt", "first");
    writeText(scratch.root() / "b.txt", "second");

    // The copy is refused even when the destination differs only in case, and b.txt keeps its six
    // bytes.
    EXPECT_FALSE(zqp::copyFile(u"a.txt", u"b.txt"));
    EXPECT_FALSE(zqp::copyFile(u"a.txt", u"B.TXT"));
    EXPECT_EQ(readBytes(scratch.root() / "b.txt").size(), 6u);
    // A drive path works as a copy destination; the five bytes of "first" land in drive_e.
    EXPECT_TRUE(zqp::copyFile(u"a.txt", u"e:\\copy.txt"));
    EXPECT_EQ(readBytes(scratch.root() / "drive_e/copy.txt").size(), 5u);

    // Moving onto an existing file is refused like copying, so the successful move to c.txt is
    // what removes a.txt.
    EXPECT_FALSE(zqp::moveFile(u"a.txt", u"b.txt"));
    EXPECT_TRUE(zqp::moveFile(u"a.txt", u"c.txt"));
    EXPECT_FALSE(fs::exists(scratch.root() / "a.txt"));
    EXPECT_TRUE(fs::exists(scratch.root() / "c.txt"));

    fs::create_directories(scratch.root() / "dir/inner");
    writeText(scratch.root() / "dir/inner/x", "x");
    // Neither the single-file remove nor the empty-folder remove takes a folder with contents;
    // only removeAll does, and it finds "DIR" without case.
    EXPECT_FALSE(zqp::removeFile(u"dir"));
    EXPECT_FALSE(zqp::removeDirectory(u"dir"));
    EXPECT_TRUE(zqp::removeAll(u"DIR"));
    EXPECT_FALSE(fs::exists(scratch.root() / "dir"));
    // With nothing left, a second removeAll reports failure, and so does the second removeFile of
    // c.txt.
    EXPECT_FALSE(zqp::removeAll(u"dir"));
    EXPECT_TRUE(zqp::removeFile(u"c.txt"));
    EXPECT_FALSE(zqp::removeFile(u"c.txt"));
}

TEST(FsShell, FoldersAndFileFacts) {
    ScratchFolder scratch;
    // Every missing level of the chain is created in one call.
    EXPECT_TRUE(zqp::makeDirectories(u"e:\\SPORTS_OPTION\\log\\2026\\12"));
    EXPECT_TRUE(fs::is_directory(scratch.root() / "drive_e/SPORTS_OPTION/log/2026/12"));
    // The folder already exists as SPORTS_OPTION, so a case-different createDirectory counts as
    // existing and fails.
    EXPECT_FALSE(zqp::createDirectory(u"e:/sports_option"));
    EXPECT_TRUE(zqp::createDirectory(u"e:/other"));

    writeText(scratch.root() / "f.bin", "12345");
    uint64_t size = 0;
    EXPECT_TRUE(zqp::fileSize(u"F.BIN", size));
    EXPECT_EQ(size, 5u);
    // A size is given only for files, so the call fails on a folder.
    EXPECT_FALSE(zqp::fileSize(u"e:/other", size));
    int64_t created = 0;
    int64_t accessed = 0;
    int64_t written = 0;
    // The times are seconds since the epoch, so they are compared with std::time with a minute of
    // slack.
    ASSERT_TRUE(zqp::fileTimes(u"f.bin", &created, &accessed, &written));
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    EXPECT_LE(std::abs(written - now), 60);
    EXPECT_LE(std::abs(created - now), 60);
    // Every output pointer may be null; the call then only reports whether the file exists.
    EXPECT_TRUE(zqp::fileTimes(u"f.bin", nullptr, nullptr, nullptr));
    EXPECT_FALSE(zqp::fileTimes(u"none", &created, nullptr, nullptr));

    // Streams never open folders, and read regular files only (a pipe would block).
    EXPECT_EQ(zqp::openFile(u"e:/other", "rb"), nullptr);
    EXPECT_EQ(zqp::openFile(u"e:/other", "wb"), nullptr);
    // A named pipe stands in the scratch folder to show that opening a non-regular file for
    // reading is refused.
    ASSERT_EQ(mkfifo((scratch.root() / "pipe").c_str(), 0600), 0);
    EXPECT_EQ(zqp::openFile(u"pipe", "rb"), nullptr);
    std::FILE* const f = zqp::openFile(u"F.bin", "rb");
    ASSERT_NE(f, nullptr);
    size = 0;
    EXPECT_TRUE(zqp::streamSize(f, size));
    EXPECT_EQ(size, 5u);
    EXPECT_FALSE(zqp::streamSize(nullptr, size));
    // Reads at an offset leave the stream's own position alone; past the end they come short.
    char two[2] = {};
    // Offset 3 of "12345" gives "45". At offset 4 only one byte is left, and at 9 none.
    EXPECT_EQ(zqp::readAt(f, 3, two, 2), 2u);
    EXPECT_EQ(std::string(two, 2), "45");
    EXPECT_EQ(zqp::readAt(f, 4, two, 2), 1u);
    EXPECT_EQ(zqp::readAt(f, 9, two, 2), 0u);
    // An offset so near the top of uint64 that offset plus length would pass it gives UINT64_MAX
    // instead of a count.
    EXPECT_EQ(zqp::readAt(f, UINT64_MAX - 1, two, 2), UINT64_MAX);
    // The reads at offsets left the stream where it was opened, so the next plain read still gets
    // the first byte.
    EXPECT_EQ(std::fgetc(f), '1');
    std::fclose(f);
}

TEST(FsPath, FullPathFoldsDotsAndKeepsDrives) {
    ScratchFolder scratch;
    const std::u16string root = zqp::utf8ToUtf16(scratch.root().string());
    // Relative paths are joined to the current directory, "." and ".." are folded, and a trailing
    // separator stays. A drive path stays in drive form with its letter case, and ".." stops at
    // the drive root or at "/".
    const struct {
        std::u16string path;
        std::u16string full;
    } cases[] = {
        {u"x\\y\\..\\z", root + u"/x/z"}, {u"x\\y\\", root + u"/x/y/"},
        {u"./a/./b", root + u"/a/b"},     {u"e:\\a\\..\\..\\b", u"e:/b"},
        {u"E:/log/", u"E:/log/"},         {u"/a/../../b", u"/b"},
    };
    for (const auto& c : cases) {
        std::u16string full;
        ASSERT_TRUE(zqp::fullPath(c.path.c_str(), full));
        EXPECT_EQ(zqp::utf16ToUtf8(full), zqp::utf16ToUtf8(c.full));
    }
    std::u16string full;
    // Drive c and the empty path are refused here as they are in resolvePath.
    EXPECT_FALSE(zqp::fullPath(u"c:\\x", full));
    EXPECT_FALSE(zqp::fullPath(u"", full));
    std::u16string current;
    ASSERT_TRUE(zqp::currentPath(current));
    // currentPath reports the scratch root, which is what the relative cases above were joined to.
    EXPECT_EQ(current, root);
}
