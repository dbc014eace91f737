/*
 * Builds one EPUB file from a book's stored chapters. ExportEpub picks this book's rows and posts
 * each page read to worker threads a bounded window ahead. On the calling thread it turns each
 * prepared chapter into an XHTML document, claiming pictures in reading order, and sends the
 * document back to the workers for deflating. Only after the last chapter are the documents,
 * pictures, style sheet, tables of contents and package document added to the archive and
 * committed. ProposedEpubPath offers a default target.
 */
#include "tools/epub/EpubExport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <future>
#include <stdexcept>
#include <system_error>

#include "toolkit/AppDir.h"
#include "toolkit/FilePaths.h"
#include "toolkit/Gb18030.h"
#include "toolkit/TextCodec.h"
#include "toolkit/html/DxHtmlParser.h"
#include "tools/common/StoredChapters.h"
#include "tools/epub/EpubChapterDocument.h"
#include "tools/epub/EpubChapterText.h"
#include "tools/epub/EpubPackage.h"
#include "tools/epub/EpubPictures.h"
#include "tools/epub/EpubWorkers.h"
#include "tools/epub/EpubZip.h"

namespace {

// What a worker hands back for one row: the load status and, only when that is Found, the
// chapter's paragraphs.
struct PreparedChapter {
    ChapterContent status = ChapterContent::MissingPage;
    std::vector<EpubParagraph> paragraphs;
};

// Runs on a worker thread; content is dereferenced only when the status says the element was
// found, so any other status leaves paragraphs empty.
PreparedChapter PrepareChapter(TDxHtmlParser& html, const std::string& bookKey, const ChapterRow& row,
                               bool withPictures)
{
    PreparedChapter prepared;
    TDxHtmlElement* content = nullptr;
    prepared.status = LoadChapterContent(html, bookKey, row.address, content);
    if (prepared.status == ChapterContent::Found)
        prepared.paragraphs = ChapterParagraphs(content->innerHtmlUtf8(), withPictures);
    return prepared;
}

// Each worker thread reads pages through a document of its own.
TDxHtmlParser& WorkerHtml()
{
    // thread_local gives each worker one parser that it reuses for every chapter it reads, so no
    // two threads share a document.
    thread_local TDxHtmlParser html;
    return html;
}

// How many chapters are read ahead of the one being written: enough to keep the workers busy,
// few enough that a long book is not held in memory twice.
constexpr size_t kReadAhead = 64;

// Waits in 20 ms slices and calls waiting between them so the caller can stay responsive; an empty
// waiting function is skipped.
template <class T>
T Take(std::future<T>& result, const std::function<void()>& waiting)
{
    while (result.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        if (waiting)
            waiting();
    return result.get();
}

// Only spaces and control characters (which no XML document may hold).
bool IsBlank(const std::string& text)
{
    // Compared as unsigned bytes, so the high bytes of multi-byte characters never count as blank;
    // an empty text is blank.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

// A table of contents needs a text for every entry.
std::string ChapterTitle(const ChapterRow& row, int number)
{
    // The fallback title is built from number, the row's position among this book's rows, not from
    // how many chapters were included.
    return IsBlank(row.namec) ? Utf8ToGb("第" + std::to_string(number) + "章") : row.namec;
}

// With "c%05zu" and 1 this gives "c00001"; numbers above 99999 just grow wider, well within the
// buffer.
std::string Numbered(const char* format, size_t number)
{
    char text[32];
    std::snprintf(text, sizeof text, format, number);
    return text;
}

void CreateFolderOf(const std::filesystem::path& target)
{
    if (target.parent_path().empty())
        return;
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
    if (error)
        throw std::runtime_error(Utf8ToGb("无法建立文件夹 ") + PathToText(target.parent_path()) + ": " +
                                 error.message());
}

}  // namespace

EpubExportResult ExportEpub(const EpubExportRequest& request, const EpubExportProgress& progress)
{
    // Rows with type -1 and rows of another book are dropped before numbering, so n and total
    // count only this book's rows.
    std::vector<const ChapterRow*> rows;
    for (const ChapterRow& row : request.chapters)
        if (row.type != -1 && row.name == request.book.id)
            rows.push_back(&row);

    EpubBookInfo info;
    // The book's files are UTF-8.
    info.title = GbToUtf8(IsBlank(request.book.name) ? request.book.id : request.book.name);
    info.creator = GbToUtf8(request.author);
    info.source = GbToUtf8(request.book.address);
    info.identifier = EpubBookIdentifier(request.book.id, request.book.address);
    info.modified = EpubTimestamp(std::time(nullptr));

    CreateFolderOf(request.target);
    EpubZipWriter zip(request.target);
    // The mimetype entry goes in first and uncompressed, as the EPUB container format requires.
    zip.Add("mimetype", kEpubMimetype, false);
    zip.Add(kEpubContainerPath, EpubContainerXml(), true);

    EpubPictureSet pictures(std::filesystem::path(AppDir()) / "Book" / request.book.id, request.converter);
    // Chapter files lie in text/ below the folder, hence the "../"; a name the set cannot supply
    // gives an empty href.
    auto pictureHref = [&pictures](const std::string& name) {
        const EpubPicture* picture = pictures.Take(name);
        return picture != nullptr ? "../" + picture->item.href : std::string();
    };
    const std::string folder = kEpubFolder;
    const std::string bookKey = request.book.id;
    const bool withPictures = request.withPictures;
    EpubWorkers workers;  // after everything its jobs use, so that it ends first
    std::vector<std::future<PreparedChapter>> pages(rows.size());
    size_t posted = 0;
    // Posts rows from posted up to upTo - 1, never past the last row; posted only grows, so each
    // row is posted once.
    auto readAhead = [&](size_t upTo) {
        for (; posted < std::min(upTo, rows.size()); ++posted) {
            const ChapterRow* row = rows[posted];
            pages[posted] = workers.Run([row, &bookKey, withPictures] {
                return PrepareChapter(WorkerHtml(), bookKey, *row, withPictures);
            });
        }
    };

    EpubExportResult result;
    std::vector<EpubManifestItem> chapters;
    std::vector<std::future<EpubDeflated>> documents;
    const int total = static_cast<int>(rows.size());
    // Example: three rows where the second has no page give c00001 and c00002 for rows 1 and 3,
    // and an untitled third row is named from n = 3.
    for (int n = 1; n <= total; ++n) {
        const ChapterRow& row = *rows[n - 1];
        if (progress.chapter)
            progress.chapter(n, total, row.namec);
        // At n = 1 this posts rows 0 to 63; each later chapter adds one row, keeping the window 64
        // rows ahead.
        readAhead(n - 1 + kReadAhead);
        const PreparedChapter prepared = Take(pages[n - 1], progress.waiting);
        if (prepared.status != ChapterContent::Found) {
            ++result.leftOut;
            continue;
        }
        EpubManifestItem& item = chapters.emplace_back();
        item.id = Numbered("c%05zu", chapters.size());
        item.href = "text/" + item.id + ".xhtml";
        item.mediaType = "application/xhtml+xml";
        item.title = GbToUtf8(ChapterTitle(row, n));
        // Pictures are taken here, in reading order, so that their names follow it.
        std::string document = EpubChapterDocument(item.title, prepared.paragraphs, pictureHref,
                                                   std::string("../") + kEpubStyleHref);
        // documents grows only alongside chapters, so documents[i] belongs to chapters[i].
        documents.push_back(workers.Run([document = std::move(document)] { return DeflateEntry(document); }));
    }
    result.included = static_cast<int>(chapters.size());
    if (chapters.empty())
        return result;  // the writer goes without a trace

    for (size_t i = 0; i < chapters.size(); ++i)
        zip.AddDeflated(folder + chapters[i].href, Take(documents[i], progress.waiting));

    std::vector<EpubManifestItem> images;
    // Runs after every chapter document has been built, that is, after every pictureHref call.
    for (EpubPicture& picture : pictures.Pictures()) {
        images.push_back(picture.item);
        // JPEG, PNG and GIF are compressed already; SVG is text.
        const bool compress = picture.item.mediaType == "image/svg+xml";
        zip.Add(folder + picture.item.href, std::move(picture.bytes), compress);
    }
    zip.Add(folder + kEpubStyleHref, EpubStyleSheet(), true);
    zip.Add(folder + kEpubNavHref, EpubNavDocument(info, chapters), true);
    zip.Add(folder + kEpubNcxHref, EpubNcxDocument(info, chapters), true);
    zip.Add(kEpubPackagePath, EpubPackageDocument(info, chapters, images), true);
    zip.Commit(progress.writing);
    result.written = true;
    return result;
}

std::filesystem::path ProposedEpubPath(const std::string& bookName)
{
    // The later bytes of a character may look like '\\' or '|' and must stay.
    std::string name;
    for (size_t i = 0; i < bookName.size(); ++i) {
        const auto c = static_cast<unsigned char>(bookName[i]);
        if (const size_t length = Gb18030CharLength(bookName, i); length > 1) {
            name.append(bookName, i, length);
            i += length - 1;
            continue;
        }
        // Example: "a/b:c" becomes "a-b-c"; bytes below 0x20 become '-' too.
        name += std::string_view("\\/:*?\"<>|").find(char(c)) != std::string_view::npos || c < 0x20 ? '-'
                                                                                                    : char(c);
    }
    // Checked after replacement, so a name of only spaces, or "." or "..", gets the fallback name.
    if (IsBlank(name) || name == "." || name == "..")
        name = Utf8ToGb("未命名");
    return std::filesystem::path(AppDir()) / "Book" / "Epub" / PathFromText(name + ".epub");
}
