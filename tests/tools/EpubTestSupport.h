#pragma once
// Helpers of the EPUB export tests: stored chapter pages and pictures in the temporary AppDir,
// a book's entries read back with libzip, and the verdict of epubcheck on a book.
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ChapterPages.h"
#include "support/TempAppDir.h"
#include "toolkit/AppDir.h"
#include "toolkit/TextCodec.h"
#include "tools/common/ToolHost.h"

namespace epubtest {

using chapterpages::Chapter;
using chapterpages::StoreChapterPage;

// Tiny but real pictures (2 x 2 pixels).
inline const std::string kTinyJpeg(
    "\xFF\xD8\xFF\xE0\x00\x10\x4A\x46\x49\x46\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xFF\xDB\x00\x43"
    "\x00\x03\x02\x02\x02\x02\x02\x03\x02\x02\x02\x03\x03\x03\x03\x04\x06\x04\x04\x04\x04\x04\x08\x06"
    "\x06\x05\x06\x09\x08\x0A\x0A\x09\x08\x09\x09\x0A\x0C\x0F\x0C\x0A\x0B\x0E\x0B\x09\x09\x0D\x11\x0D"
    "\x0E\x0F\x10\x10\x11\x10\x0A\x0C\x12\x13\x12\x10\x13\x0F\x10\x10\x10\xFF\xDB\x00\x43\x01\x03\x03"
    "\x03\x04\x03\x04\x08\x04\x04\x08\x10\x0B\x09\x0B\x10\x10\x10\x10\x10\x10\x10\x10\x10\x10\x10\x10"
    "\x10\x10\x10\x10\x10\x10\x10\x10\x10\x10\x10\x10\x10\x10\x10\x10\x10\x10\x10\x10\x10\x10\x10\x10"
    "\x10\x10\x10\x10\x10\x10\x10\x10\x10\x10\x10\x10\x10\x10\xFF\xC0\x00\x11\x08\x00\x02\x00\x02\x03"
    "\x01\x11\x00\x02\x11\x01\x03\x11\x01\xFF\xC4\x00\x14\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x08\xFF\xC4\x00\x14\x10\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\xFF\xC4\x00\x15\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x07\x09\xFF\xC4\x00\x14\x11\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\xFF\xDA\x00\x0C\x03\x01\x00\x02\x11\x03\x11\x00\x3F\x00\x3A\x03\x15\x4D\xFF\xD9",
    286);
inline const std::string kTinyPng(
    "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x02"
    "\x01\x03\x00\x00\x00\x48\x78\x9F\x67\x00\x00\x00\x03\x50\x4C\x54\x45\x00\x00\xFF\x8A\x78\xD2\x57"
    "\x00\x00\x00\x0C\x49\x44\x41\x54\x08\xD7\x63\x60\x60\x60\x00\x00\x00\x04\x00\x01\x27\x34\x27\x0A"
    "\x00\x00\x00\x00\x49\x45\x4E\x44\xAE\x42\x60\x82",
    84);
inline const std::string kTinyGif(
    "\x47\x49\x46\x38\x39\x61\x02\x00\x02\x00\xF0\x00\x00\x00\x80\x00\x00\x00\x00\x21\xF9\x04\x00\x00"
    "\x00\x00\x00\x2C\x00\x00\x00\x00\x02\x00\x02\x00\x00\x02\x02\x84\x51\x00\x3B",
    43);
// `name` as the file system names it (UTF-8).
inline void StorePicture(const std::string& bookKey, const std::string& name, const std::string& bytes)
{
    WriteFileBytes(BookFilePath(bookKey, name), bytes);
}

struct Entry {
    std::string name;
    bool stored = false;  // not compressed
    std::string bytes;
};

// Every entry of the archive in its order; empty when it cannot be opened.
inline std::vector<Entry> ReadEpub(const std::filesystem::path& path)
{
    std::vector<Entry> entries;
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (archive == nullptr)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        Entry entry{stat.name, stat.comp_method == ZIP_CM_STORE, std::string(stat.size, '\0')};
        // A CRC or a length that does not match the data fails the read: the entry then reads
        // as "(unreadable)".
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        char past = 0;
        const bool read = file != nullptr &&
                          zip_fread(file, entry.bytes.data(), stat.size) == zip_int64_t(stat.size) &&
                          zip_fread(file, &past, 1) == 0;
        if (file != nullptr)
            zip_fclose(file);
        if (!read)
            entry.bytes = "(unreadable)";
        entries.push_back(std::move(entry));
    }
    zip_close(archive);
    return entries;
}

inline std::string EntryText(const std::vector<Entry>& entries, const std::string& name)
{
    for (const Entry& entry : entries)
        if (entry.name == name)
            return entry.bytes;
    return {};
}

inline std::vector<std::string> EntryNames(const std::vector<Entry>& entries, const std::string& prefix = "")
{
    std::vector<std::string> names;
    for (const Entry& entry : entries)
        if (entry.name.rfind(prefix, 0) == 0)
            names.push_back(entry.name);
    return names;
}

// The attribute values of every occurrence of `attribute` in `xml`, in order: idref="..." of
// the spine, src="..." of pictures.
inline std::vector<std::string> AttributeValues(const std::string& xml, const std::string& attribute)
{
    std::vector<std::string> values;
    const std::string key = " " + attribute + "=\"";
    for (size_t at = xml.find(key); at != std::string::npos; at = xml.find(key, at + 1)) {
        const size_t start = at + key.size();
        values.push_back(xml.substr(start, xml.find('"', start) - start));
    }
    return values;
}

// epubcheck's output on a book; `passed` only without a single error or warning.
struct EpubCheck {
    bool passed = false;
    std::string output;
};

inline EpubCheck RunEpubCheck(const std::filesystem::path& book)
{
    EpubCheck check;
    // Debian's /usr/bin/epubcheck is the jar itself, which runs only where binfmt_misc knows
    // jars; java runs it everywhere.
    const char* jar = "/usr/share/java/epubcheck.jar";
    const std::string program = std::filesystem::exists(jar) ? std::string("java -jar ") + jar : "epubcheck";
    const std::string command = program + " '" + book.string() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return check;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        check.output.append(buffer, got);
    const int status = ::pclose(pipe);
    check.passed = status == 0 && check.output.find("No errors or warnings detected") != std::string::npos &&
                   check.output.find("WARNING") == std::string::npos &&
                   check.output.find("ERROR") == std::string::npos;
    return check;
}

}  // namespace epubtest
