#pragma once
// The archive of an e-book, written with libzip: entries in the order added, then the whole
// file in one go to a hidden temporary file beside the target, flushed to the disk and renamed
// over the target. A failure at any point leaves the target as it was, and no temporary file.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct zip;

// An entry's bytes deflated ahead of writing, on any thread: a long book's chapters are
// compressed side by side instead of one after another inside libzip.
struct EpubDeflated {
    std::string data;        // raw deflate, as a ZIP entry holds it
    std::uint64_t size = 0;  // of the bytes before compression
    std::uint32_t crc = 0;   // of the bytes before compression
};
EpubDeflated DeflateEntry(const std::string& bytes);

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
    // An entry compressed already: libzip copies it as it is.
    void AddDeflated(const std::string& name, EpubDeflated deflated);
    // Writes the archive and puts it in place. `progress` (may be empty) hears now and then
    // how far the writing is, from 0 to 1; it must not raise (libzip is C). Raises std::runtime_error (8-bit text) on failure.
    void Commit(const std::function<void(double)>& progress = {});

private:
    [[noreturn]] void Fail(const std::string& what) const;

    std::filesystem::path target_;
    std::filesystem::path temp_;
    zip* archive_ = nullptr;
    // libzip reads them only when the archive is written.
    std::deque<std::string> contents_;
    struct DeflatedSource;
    std::vector<std::unique_ptr<DeflatedSource>> deflated_;
    std::function<void(double)> progress_;
};
