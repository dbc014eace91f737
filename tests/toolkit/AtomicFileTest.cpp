/*
 * Tests that WriteFileAtomically replaces a file's bytes as a whole or not at all, and that
 * ReadFileBytes reports failure and leaves its buffer empty. Each test works in a fresh TempAppDir
 * and checks the folder listing afterwards, so a temporary file left by a write shows up as an
 * extra name. Listing and ModeOf are small helpers over std::filesystem and stat. FileSizeLimit
 * lowers RLIMIT_FSIZE for one scope so that writes fail as they would on a full disk.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <set>

#include "support/TempAppDir.h"
#include "toolkit/AtomicFile.h"

namespace fs = std::filesystem;

namespace {

// Returns bare file names rather than paths, as a set, so comparisons ignore order and a stray
// temporary file appears as an extra entry.
std::set<std::string> Listing(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    // The result of stat is not checked; for a path it cannot read, the zero-initialised struct
    // gives mode 0.
    stat(path.c_str(), &st);
    // Masks off the file-type bits and keeps the permission, setuid, setgid and sticky bits, so
    // the result compares directly with values such as 0644.
    return st.st_mode & 07777;
}

// Makes every write past `bytes` fail as on a full disk, for the lifetime of the object.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // By default SIGXFSZ ends the process when a write passes the limit; ignoring it makes the
        // write fail with an error instead.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit changes. The hard limit is kept, which lets the destructor raise the
        // soft limit back to its saved value.
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};

}  // namespace

TEST(AtomicFile, CreatesAndReplacesLeavingNothingBehind)
{
    TempAppDir dir(false);
    const std::string path = dir.File("List.htm");
    // The explicit length of 6 keeps the embedded NUL, where the C-string constructor would stop;
    // CR LF and high bytes check that nothing is translated.
    const std::string binary("\xD6\xD0\0\r\n\xFF", 6);

    ASSERT_TRUE(WriteFileAtomically(path, "old"));
    // A newly created file is expected at 0644, while a replaced file keeps the 0600 set just
    // below.
    EXPECT_EQ(ModeOf(path), 0644u);
    chmod(path.c_str(), 0600);
    ASSERT_TRUE(WriteFileAtomically(path, binary));

    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(path, bytes));
    EXPECT_EQ(bytes, binary);
    EXPECT_EQ(ModeOf(path), 0600u);  // a replaced file keeps its permissions
    EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"List.htm"});

    // Empty content is valid and must still replace the file.
    ASSERT_TRUE(WriteFileAtomically(path, ""));
    ASSERT_TRUE(ReadFileBytes(path, bytes));
    EXPECT_EQ(bytes, "");
}

TEST(AtomicFile, FailureKeepsTheOldFileAndRemovesTheTemporaryOne)
{
    TempAppDir dir(false);
    WriteFileBytes(dir.File("plain"), "a file where a folder should be");
    fs::create_directory(dir.File("folder"));
    WriteFileBytes(dir.File("folder/inside"), "kept");

    // Every target must fail and create nothing; the two listings checked inside the loop show
    // that no temporary file is left in the top folder or in folder.
    const std::string targets[] = {
        dir.File("missing/x.ini"),  // the folder does not exist
        dir.File("plain/x.ini"),    // the folder is a file
        dir.File("folder"),         // written, but cannot be renamed over a folder
        dir.File("folder/"),
    };
    for (const auto& target : targets) {
        std::string error;
        EXPECT_FALSE(WriteFileAtomically(target, "new", &error)) << target;
        EXPECT_FALSE(error.empty()) << target;
        EXPECT_EQ(Listing(dir.Path()), (std::set<std::string>{"plain", "folder"})) << target;
        EXPECT_EQ(Listing(dir.File("folder")), std::set<std::string>{"inside"}) << target;
    }
    EXPECT_EQ(ReadFileBytes(dir.File("plain")), "a file where a folder should be");
}

TEST(AtomicFile, FullDiskKeepsTheOldContent)
{
    TempAppDir dir(false);
    const std::string path = dir.File("chapter.htm");
    ASSERT_TRUE(WriteFileAtomically(path, "old content"));

    std::string error;
    {
        // 4096 bytes is far below the 1 << 20 = 1,048,576 bytes written next, so the write fails
        // part way through the temporary file.
        FileSizeLimit limit(4096);
        EXPECT_FALSE(WriteFileAtomically(path, std::string(1 << 20, 'x'), &error));
    }
    // The error text must name the target file.
    EXPECT_NE(error.find("chapter.htm"), std::string::npos) << error;
    EXPECT_EQ(ReadFileBytes(path), "old content");
    EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"chapter.htm"});
}

TEST(AtomicFile, ReadingMissingOrUnreadableFilesFails)
{
    TempAppDir dir(false);
    std::string bytes = "stale";
    // bytes starts out non-empty to show that a failed read clears it rather than leaving old
    // content.
    EXPECT_FALSE(ReadFileBytes(dir.File("missing"), bytes));
    EXPECT_EQ(bytes, "");
    bytes = "stale";
    EXPECT_FALSE(ReadFileBytes(dir.Path(), bytes));  // a folder
    EXPECT_EQ(bytes, "");
}
