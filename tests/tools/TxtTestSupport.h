#pragma once
// Helpers of the TXT export tests: stored chapter pages in the temporary AppDir, chapter rows,
// and a folder whose permissions count even for root.
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ChapterPages.h"
#include "support/TempAppDir.h"
#include "toolkit/AppDir.h"
#include "toolkit/TextCodec.h"
#include "tools/common/ToolHost.h"

namespace txttest {

using chapterpages::Chapter;
using chapterpages::StoreChapterPage;

inline std::string G(const std::string& utf8)
{
    return Utf8ToGb(utf8);
}

// The names in a folder (UTF-8), sorted; hidden files too.
inline std::vector<std::string> FolderNames(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Makes `folder` read-only while it lives. Tests run as root, whom permissions do not stop: the
// thread then acts on files as another user (whom the folders up to AppDir must let through).
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const std::filesystem::path& folder) : folder_(folder)
    {
        ::chmod(AppDir().c_str(), 0755);
        ::chmod(folder_.c_str(), 0555);
        if (::geteuid() == 0)
            ::setfsuid(65534);
    }
    ~ReadOnlyFolder()
    {
        if (::geteuid() == 0)
            ::setfsuid(0);
        ::chmod(folder_.c_str(), 0755);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

private:
    std::filesystem::path folder_;
};

}  // namespace txttest
