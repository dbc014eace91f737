#pragma once
// A file written in full beside its target and renamed over it only when complete: a hidden
// temporary file in the target's folder, flushed to the disk, then renamed. Until Commit() the
// target is untouched; a write that fails or is given up leaves no half file and never destroys
// a good one that was there. Whole-file writes (AtomicFile.h) and downloads both go through it.
#include <cstddef>
#include <string>

#include "toolkit/ToolkitMessages.h"

class PendingFile {
public:
    // Creates the temporary file in the folder of `target` (a file-system path); see IsOpen().
    explicit PendingFile(std::string target);
    // Removes the temporary file unless Commit() succeeded.
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // False when the temporary file could not be created (folder missing, not writable, the
    // target a folder): Error() says why.
    bool IsOpen() const;
    bool Write(const char* data, std::size_t size);
    // Flushes the file to the disk and renames it over the target; a replaced file keeps its
    // permissions, a new one gets rw-r--r--. False on failure, the target then untouched.
    bool Commit();
    // Why the last step failed, naming the file, in the program's 8-bit text.
    const std::string& Error() const { return error_; }

private:
    bool Fail(ToolkitText::FileStep step, const std::string& path, int code);
    void Discard();

    std::string target_;
    std::string temp_;
    std::string error_;
    int fd_ = -1;
};
