#pragma once
// The archive of an e-book, written with libzip: entries in the order added, then the whole
// file in one go to a hidden temporary file beside the target, flushed to the disk and renamed
// over the target. A failure at any point leaves the target as it was, and no temporary file.
#include <deque>
#include <filesystem>
#include <functional>
#include <string>

struct zip;

class EpubZipWriter {
public:
    // Raises std::runtime_error (8-bit text) when the temporary file cannot be made.
    explicit EpubZipWriter(const std::filesystem::path& target);
    // Without Commit the temporary file goes and the target stays untouched.
    ~EpubZipWriter();
    EpubZipWriter(const EpubZipWriter&) = delete;
    EpubZipWriter& operator=(const EpubZipWriter&) = delete;

    // `name` is the entry's path in the archive (ASCII). Stored entries are not compressed:
    // the mimetype, and pictures that are compressed already.
    void Add(const std::string& name, std::string bytes, bool compress);
    // Writes the archive and puts it in place. `progress` (may be empty) hears now and then
    // how far the writing is, from 0 to 1; it must not raise (libzip is C). Raises std::runtime_error (8-bit text) on failure.
    void Commit(const std::function<void(double)>& progress = {});

private:
    [[noreturn]] void Fail(const std::string& what) const;

    std::filesystem::path target_;
    std::filesystem::path temp_;
    zip* archive_ = nullptr;
    std::deque<std::string> contents_;  // libzip reads them only when the archive is written
    std::function<void(double)> progress_;
};
