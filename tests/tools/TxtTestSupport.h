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

#include "support/TempAppDir.h"
#include "toolkit/AppDir.h"
#include "toolkit/TextCodec.h"
#include "tools/ToolHost.h"

namespace txttest {

inline std::string G(const std::string& utf8) { return Utf8ToGb(utf8); }

// A chapter page as the collection engine stores it: the chapter template with the title and
// the marked-up text in the element "content" (both UTF-8 here, stored as 8-bit text).
inline void StoreChapterPage(const std::string& bookKey, const std::string& address, const std::string& title,
                             const std::string& content)
{
    std::string page = ReadFileBytes(AppDir() + "Model/article.htm");
    for (size_t at; (at = page.find("[[Content]]")) != std::string::npos;)
        page.replace(at, 11, G(content));
    for (size_t at; (at = page.find("[[title]]")) != std::string::npos;)
        page.replace(at, 9, G(title));
    WriteFileBytes(AppDir() + "Book/" + bookKey + "/" + address + ".htm", page);
}

inline ChapterRow Chapter(const std::string& bookKey, const std::string& address, const std::string& title,
                          int type = 1)
{
    ChapterRow row;
    row.name = bookKey;
    row.address = address;
    row.addressb = "http://127.0.0.1/book/" + address + ".html";
    row.namec = G(title);
    row.type = type;
    return row;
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
