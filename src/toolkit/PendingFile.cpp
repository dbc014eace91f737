#include "toolkit/PendingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "toolkit/FilePaths.h"
#include "toolkit/TextCodec.h"

using ToolkitText::FileStep;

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

}  // namespace

PendingFile::PendingFile(std::string target) : target_(std::move(target))
{
    struct stat existing {};
    if (target_.empty() || target_.back() == '/' ||
        (::stat(target_.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode))) {
        Fail(FileStep::Write, target_, EISDIR);
        return;
    }
    // Hidden and without the target's extension, so that no folder scan takes it for a real
    // file; the name is cut so that a long target name still leaves room for the suffix.
    std::string temp = FolderOf(target_) + "/." + NameOf(target_).substr(0, 100) + ".XXXXXX";
    fd_ = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd_ >= 0)
        temp_ = std::move(temp);
    else
        Fail(FileStep::MakeTemporary, FolderOf(target_), errno);
}

PendingFile::~PendingFile()
{
    Discard();
}

bool PendingFile::IsOpen() const
{
    return fd_ >= 0;
}

bool PendingFile::Fail(ToolkitText::FileStep step, const std::string& path, int code)
{
    error_ = ToolkitText::FileFailed(step, PathToText(path), code);
    return false;
}

bool PendingFile::Write(const char* data, std::size_t size)
{
    while (fd_ >= 0 && size > 0) {
        const ssize_t written = ::write(fd_, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return Fail(FileStep::Write, temp_, errno);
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
    // mkostemp made the file private; a new file is as readable as any the program writes.
    struct stat old {};
    const mode_t mode = ::stat(target_.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    bool done = ::fchmod(fd_, mode) == 0 || Fail(FileStep::SetPermissions, temp_, errno);
    done = done && (::fsync(fd_) == 0 || Fail(FileStep::Sync, temp_, errno));
    const int closed = ::close(fd_);
    fd_ = -1;
    done = done && (closed == 0 || Fail(FileStep::Close, temp_, errno));
    done = done && (::rename(temp_.c_str(), target_.c_str()) == 0 || Fail(FileStep::Replace, target_, errno));
    if (!done) {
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
