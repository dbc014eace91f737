// Pictures that many readers cannot show (WebP, BMP) go into a book as PNG, through Qt's image
// readers; the book with every kind of picture passes epubcheck.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "../EpubTestSupport.h"
#include "tools/epub/EpubExport.h"
#include "tools/epub/EpubPictureType.h"
#include "tools/epub/UiEpubPictureConverter.h"

using namespace epubtest;
namespace fs = std::filesystem;

namespace {

// Encodes a 3 by 2 picture of one colour in the given Qt format. A format Qt cannot write is named
// in the failure.
std::string Picture(const char* format)
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes.toStdString();
}

}  // namespace

TEST(EpubConversion, WebpAndBmpBecomePng)
{
    UiEpubPictureConverter converter;
    for (const char* format : {"WEBP", "BMP"}) {
        const std::string bytes = Picture(format);
        // The input must first be recognised as some picture, so a failed conversion below cannot
        // come from unreadable bytes.
        ASSERT_NE(SniffPictureType(bytes), PictureType::Unknown) << format;
        std::string png;
        ASSERT_TRUE(converter.ToPng(bytes, png)) << format;
        EXPECT_EQ(SniffPictureType(png), PictureType::Png);
        // The PNG keeps the source's 3 by 2 size.
        EXPECT_EQ(QImage::fromData(QByteArray::fromStdString(png)).size(), QSize(3, 2));
    }
    std::string png;
    // Text that no image reader accepts, and empty input, both make ToPng return false.
    EXPECT_FALSE(converter.ToPng("<html>404</html>", png));
    EXPECT_FALSE(converter.ToPng("", png));
}

TEST(EpubConversion, BookWithEveryKindOfPicturePassesEpubcheck)
{
    TempAppDir dir;
    StoreChapterPage("3", "100001", "第一章 图",
                     "&nbsp;&nbsp;&nbsp;&nbsp;图如下<br><br><img src=\"100001_1.jpg\"><br>"
                     "<img src=\"100001_2.png\"><br><img src=\"100001_3.gif\"><br>"
                     "<img src=\"100001_4.webp\"><br><img src=\"100001_5.jpg\"><br>"
                     "<img src=\"100001_6.jpg\"><br>完");
    StorePicture("3", "100001_1.jpg", Picture("JPEG"));
    StorePicture("3", "100001_2.png", Picture("PNG"));
    StorePicture("3", "100001_3.gif", kTinyGif);
    StorePicture("3", "100001_4.webp", Picture("WEBP"));
    StorePicture("3", "100001_5.jpg", Picture("BMP"));  // named as the address said
    // 100001_6.jpg is missing.

    UiEpubPictureConverter converter;
    EpubExportRequest request;
    request.book.id = "3";
    request.book.name = Utf8ToGb("图集");
    request.book.address = "http://127.0.0.1/pictures/";
    request.chapters = {Chapter("3", "100001", "第一章 图")};
    // The request points at the converter, which has to live until ExportEpub returns.
    request.converter = &converter;
    request.target = fs::path(dir.Path()) / "pictures.epub";
    ASSERT_TRUE(ExportEpub(request).written);

    const std::vector<Entry> entries = ReadEpub(request.target);
    // Images are renamed in order of use, from p0001 on. The extension follows the content, so the
    // WebP and the BMP named .jpg both end in .png. The missing sixth picture leaves no entry.
    EXPECT_EQ(EntryNames(entries, "OEBPS/images/"),
              (std::vector<std::string>{"OEBPS/images/p0001.jpg", "OEBPS/images/p0002.png",
                                        "OEBPS/images/p0003.gif", "OEBPS/images/p0004.png",
                                        "OEBPS/images/p0005.png"}));
    for (const Entry& entry : entries) {
        if (entry.name.rfind("OEBPS/images/", 0) == 0) {
            // Every image stored in the book must be of a core EPUB type.
            EXPECT_TRUE(IsEpubCoreType(SniffPictureType(entry.bytes))) << entry.name;
        }
    }
    const EpubCheck check = RunEpubCheck(request.target);
    // epubcheck's output is printed on failure to show what it rejected.
    EXPECT_TRUE(check.passed) << check.output;
}
