/*
 * Whole-file replacement through a pending file that is written and then committed, and whole-file
 * reads done with raw POSIX reads into a growing string.
 */
#include "toolkit/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "toolkit/PendingFile.h"

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string* error)
{
    PendingFile file(path);
    // Each step runs only when the one before it succeeded; any failure falls through to the error
    // text the pending file recorded.
    if (file.IsOpen() && file.Write(bytes.data(), bytes.size()) && file.Commit())
        return true;
    if (error)
        *error = file.Error();
    return false;
}

bool ReadFileBytes(const std::string& path, std::string& bytes)
{
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0) {
            // A read interrupted by a signal is retried instead of failing.
            if (errno == EINTR)
                continue;
            ::close(fd);
            bytes.clear();
            return false;
        }
        bytes.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return true;
}
