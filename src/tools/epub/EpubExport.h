#pragma once
// EPUB export: a book's stored chapters as one EPUB 3 file. Window-free; the EPUB window
// (TForm8) collects the settings and shows the progress.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "db/Records.h"
#include "tools/common/ToolHost.h"

class EpubPictureConverter;

struct EpubExportRequest {
    TMType book;
    // In reading order. Removed chapters and rows of other books are passed over.
    std::vector<ChapterRow> chapters;
    std::string author;  // 8-bit text; empty for none
    bool withPictures = true;
    std::filesystem::path target;
    EpubPictureConverter* converter = nullptr;  // null: pictures that need converting are left out
};

struct EpubExportResult {
    int included = 0;
    // Chapters without a stored page or without an element "content" in it.
    int leftOut = 0;
    // False when no chapter could be included: then no file was written.
    bool written = false;
};

struct EpubExportProgress {
    // Before each chapter: its number from 1, how many there are, its title (8-bit).
    std::function<void(int number, int total, const std::string& title)> chapter;
    // Now and then while the export waits for its worker threads. Must not raise.
    std::function<void()> waiting;
    // While the archive is written, from 0 to 1. Must not raise.
    std::function<void(double done)> writing;
};

// Writes the book to request.target (its folder is created when missing), replacing a file
// there. The stored pages are read and the chapters compressed on worker threads; pictures,
// progress and the archive stay on the calling thread. Raises std::runtime_error (8-bit text) when the book cannot be written; the target is
// then left as it was.
EpubExportResult ExportEpub(const EpubExportRequest& request, const EpubExportProgress& progress = {});

// The file name proposed for a book: AppDir()/Book/Epub/<book name>.epub, with the characters a
// file name cannot hold replaced by "-".
std::filesystem::path ProposedEpubPath(const std::string& bookName);
