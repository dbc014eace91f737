#pragma once
// TXT export: a book's stored chapters poured into a text template, as one file per chapter or
// one file for the book, in the folder Book/Txt/<book name>. Window-free; the TXT window (TForm5)
// collects the settings and shows the progress.
#include <functional>
#include <string>
#include <vector>

#include "db/Records.h"
#include "tools/common/ToolHost.h"
#include "tools/txt/TxtTemplates.h"

struct TxtExportRequest {
    TMType book;
    // In the order to export. Removed chapters and rows of other books are passed over.
    std::vector<ChapterRow> chapters;
    TxtFormat format;
    bool oneFile = false;  // "转换各章节为单一文件"
};

struct TxtExportResult {
    // Chapters taken into the export (numbered from 1); 0: nothing was written.
    int collected = 0;
    // Chapters without a stored page or without an element "content" in it, skipped.
    int skipped = 0;
};

// Before each chapter: its number from 1, how many there are, its title (8-bit).
using TxtExportProgress = std::function<void(int number, int total, const std::string& title)>;

// Writes the files, each atomically, replacing files of the same names. The files are 8-bit
// text without a byte-order mark, every line ending in CR LF. Raises std::runtime_error (8-bit
// text) before anything is written when the book's name, the extension or a chapter's file name
// cannot be one file name, and when a folder or a file cannot be written (naming it and why);
// files written before then stay.
TxtExportResult ExportTxt(const TxtExportRequest& request, const TxtExportProgress& progress = {});
