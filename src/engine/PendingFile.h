#pragma once
// The file a download streams into: a hidden temporary file beside the target, renamed over the
// target only once the whole body has arrived. A failed or stopped download therefore never
// leaves half a picture behind, nor destroys a good file that was there before.
#include <cstddef>
#include <string>

class PendingFile {
public:
    // Creates the temporary file in the folder of `target` (a file-system path); see IsOpen().
    explicit PendingFile(std::string target);
    // Removes the temporary file unless Commit() succeeded.
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // False when the temporary file could not be created (folder missing, not writable, ...).
    bool IsOpen() const;
    bool Write(const char* data, std::size_t size);
    // Flushes the file to the disk and renames it over the target. False on failure, and the
    // target is then untouched.
    bool Commit();

private:
    void Discard();

    std::string target_;
    std::string temp_;
    int fd_ = -1;
};
