#include "engine/PendingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

namespace {

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// So that the rename itself survives a power cut; a folder that refuses is no reason to fail.
void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

PendingFile::PendingFile(std::string target) : target_(std::move(target))
{
    struct stat existing {};
    if (target_.empty() || target_.back() == '/' ||
        (::stat(target_.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)))
        return;
    // Hidden and without the target's extension, so that no folder scan takes it for a picture;
    // the name is cut so that a long target name still leaves room for the suffix.
    std::string temp = FolderOf(target_) + "/." + NameOf(target_).substr(0, 100) + ".XXXXXX";
    fd_ = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd_ >= 0)
        temp_ = std::move(temp);
}

PendingFile::~PendingFile()
{
    Discard();
}

bool PendingFile::IsOpen() const
{
    return fd_ >= 0;
}

bool PendingFile::Write(const char* data, std::size_t size)
{
    while (fd_ >= 0 && size > 0) {
        const ssize_t written = ::write(fd_, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return fd_ >= 0;
}

bool PendingFile::Commit()
{
    if (fd_ < 0)
        return false;
    // mkostemp made the file private; a picture is as readable as any file the program writes,
    // and a replaced file keeps its permissions.
    struct stat old {};
    const mode_t mode = ::stat(target_.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    const bool written = ::fchmod(fd_, mode) == 0 && ::fsync(fd_) == 0;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (!written || !closed || ::rename(temp_.c_str(), target_.c_str()) != 0) {
        Discard();
        return false;
    }
    temp_.clear();
    SyncFolder(FolderOf(target_));
    return true;
}

void PendingFile::Discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}
