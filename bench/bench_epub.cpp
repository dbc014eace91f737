// EPUB export of a long book: 2,000 stored chapters of about 20 KB each, 200 pictures.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "toolkit/AppDir.h"
#include "toolkit/TextCodec.h"
#include "tools/epub/EpubExport.h"

namespace {

constexpr int kChapters = 2000;
constexpr int kPictures = 200;

// About 20 KB of 8-bit text that compresses like Chinese prose: 3,000 characters, the n-th
// most frequent one n times rarer than the first, in paragraphs as the engine stores them.
std::string ChapterText(std::mt19937& random)
{
    static const std::vector<double> weights = [] {
        std::vector<double> w(3000);
        for (size_t n = 0; n < w.size(); ++n)
            w[n] = 1.0 / double(n + 1);
        return w;
    }();
    std::discrete_distribution<int> rank(weights.begin(), weights.end());
    std::uniform_int_distribution<int> length(20, 120);
    std::string utf8;
    size_t gbBytes = 0;
    while (gbBytes < 20 * 1024) {
        utf8 += "&nbsp;&nbsp;&nbsp;&nbsp;";
        const int n = length(random);
        for (int i = 0; i < n; ++i) {
            const int c = 0x4E00 + rank(random) * 7 % 20000;
            utf8 += char(0xE0 | (c >> 12));
            utf8 += char(0x80 | ((c >> 6) & 0x3F));
            utf8 += char(0x80 | (c & 0x3F));
            if (i % 15 == 14)
                utf8 += "\xEF\xBC\x8C";  // a full-width comma
        }
        utf8 += "\xE3\x80\x82<br><br>";  // a full stop
        gbBytes += 24 + 2 * (n + n / 15 + 1) + 8;
    }
    return Utf8ToGb(utf8);
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A library with one book of kChapters stored pages, every tenth with a picture.
class LongBook {
public:
    LongBook()
    {
        char folder[] = "/tmp/bench_epub.XXXXXX";
        root_ = ::mkdtemp(folder);
        SetAppDir(root_.string());
        const std::filesystem::path book = root_ / "Book" / "7";
        std::filesystem::create_directories(book);

        std::mt19937 random(7);  // the same book every run
        // A JPEG header and 30 KB of picture data: the export keeps JPEG as it is.
        const std::string picture = "\xFF\xD8\xFF\xE0" + std::string(30 * 1024, '\x5A');
        for (int n = 0; n < kChapters; ++n) {
            const std::string address = std::to_string(100001 + n);
            std::string content = ChapterText(random);
            if (n % (kChapters / kPictures) == 0) {
                content = "<img src=\"" + address + "_1.jpg\"><br>" + content;
                WriteFile(book / (address + "_1.jpg"), picture);
            }
            WriteFile(book / (address + ".htm"),
                      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">"
                      "<title>t</title></head><body><h1>t</h1><div id=\"content\">" +
                          content + "</div></body></html>");
            ChapterRow row;
            row.name = "7";
            row.address = address;
            row.namec = Utf8ToGb("第" + std::to_string(n + 1) + "章 风起");
            row.type = 1;
            request.chapters.push_back(row);
        }
        request.book.id = "7";
        request.book.name = Utf8ToGb("长篇");
        request.book.address = "http://127.0.0.1/book/";
        request.target = root_ / "Book" / "Epub" / "long.epub";
    }
    ~LongBook() { std::filesystem::remove_all(root_); }

    EpubExportRequest request;

private:
    std::filesystem::path root_;
};

void BM_ExportLongBook(benchmark::State& state)
{
    LongBook book;
    for (auto _ : state) {
        const EpubExportResult result = ExportEpub(book.request);
        if (result.included != kChapters)
            state.SkipWithError("chapters missing");
    }
    state.counters["epub_MB"] = double(std::filesystem::file_size(book.request.target)) / 1e6;
}
BENCHMARK(BM_ExportLongBook)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace
