/*
 * Locates the poster's user data files and does the file work that PosterIniFile shares: the
 * folder is made with mode 0700 and a missing file is created with O_EXCL and mode 0600, before
 * any section is written through TIniFile.
 */
#include "tools/poster/PosterUserData.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "toolkit/AppDir.h"
#include "toolkit/FilePaths.h"
#include "toolkit/IniFile.h"
#include "toolkit/TextCodec.h"

namespace {

void MakeFolder(const std::string& folder)
{
    // A folder that already exists counts as success, whatever its mode.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw std::runtime_error(Utf8ToGb("无法创建文件夹 ") + PathToText(folder) + ": " +
                                 std::strerror(errno));
}

void CreatePrivateFileIfMissing(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // Only the last folder level is made; slash > 0 skips a path that lies directly under the
    // root.
    if (slash != std::string::npos && slash > 0)
        MakeFolder(path.substr(0, slash));
    // O_EXCL makes the existence check and the creation one step; EEXIST means the file is already
    // there, and it is left as it is.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    if (errno != EEXIST)
        throw std::runtime_error(Utf8ToGb("无法创建文件 ") + PathToText(path) + ": " + std::strerror(errno));
}

bool IsUsableSectionName(const std::string& name)
{
    // A name needs one character other than a space or a tab, and no "]" or line break, either of
    // which would end the section header.
    return name.find_first_not_of(" \t") != std::string::npos &&
           name.find_first_of("]\r\n") == std::string::npos;
}

}  // namespace

std::string PosterUserDataFolder()
{
    return AppDir() + "UserData";
}

std::string PosterAccountFilePath()
{
    return PosterUserDataFolder() + "/SendList";
}

std::string ReplaceRuleFilePath()
{
    return PosterUserDataFolder() + "/replace";
}

void MakePosterUserDataFolder()
{
    MakeFolder(PosterUserDataFolder());
}

bool PosterIniFile::FileExists() const
{
    struct stat st {};
    return ::stat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::vector<std::string> PosterIniFile::Names() const
{
    return TIniFile(path_).SectionNames();
}

void PosterIniFile::Erase(const std::string& name)
{
    if (!TIniFile(path_).EraseSection(name))
        CannotWrite();
}

void PosterIniFile::PrepareWrite(const std::string& name, const char* nameError) const
{
    if (!IsUsableSectionName(name))
        throw std::runtime_error(Utf8ToGb(nameError));
    CreatePrivateFileIfMissing(path_);
}

void PosterIniFile::CannotWrite() const
{
    throw std::runtime_error(Utf8ToGb("无法写入文件 ") + PathToText(path_));
}
