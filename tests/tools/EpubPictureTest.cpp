// Pictures going into an e-book: told apart by their bytes, each file once, under our names.
#include <gtest/gtest.h>

#include "EpubTestSupport.h"
#include "tools/epub/EpubPictureConverter.h"
#include "tools/epub/EpubPictureType.h"
#include "tools/epub/EpubPictures.h"

using namespace epubtest;

namespace {

// The external DOCTYPE is the part that SvgFitForBook has to strip while keeping the drawing.
const std::string kSvg =
    "<?xml version=\"1.0\"?>\n"
    "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n"
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"><rect width=\"4\" "
    "height=\"4\"/></svg>\n";

// Stands in for Qt's image readers: "converts" anything that starts with "BM".
class FakeConverter : public EpubPictureConverter {
public:
    // Counts every call, so a test can see that a remembered failure is not converted again.
    bool ToPng(const std::string& bytes, std::string& png) override
    {
        ++calls;
        // Only bytes that start with "BM" convert, always into kTinyPng.
        if (bytes.rfind("BM", 0) != 0)
            return false;
        png = kTinyPng;
        return true;
    }
    int calls = 0;
};

}  // namespace

// The type comes only from the leading bytes: the WebP header is built with an explicit length of
// 16 because it holds NUL bytes, and an SVG may begin with a BOM and a comment.
TEST(EpubPictures, TypeComesFromTheBytes)
{
    const struct {
        std::string bytes;
        PictureType type;
    } cases[] = {
        {kTinyJpeg, PictureType::Jpeg},
        {kTinyPng, PictureType::Png},
        {kTinyGif, PictureType::Gif},
        {std::string("RIFF\x10\0\0\0WEBPVP8L", 16), PictureType::Webp},
        {std::string("BM") + std::string(60, '\0'), PictureType::Bmp},
        {kSvg, PictureType::Svg},
        {"\xEF\xBB\xBF<!-- drawn -->\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>", PictureType::Svg},
        {"<html><body>404 Not Found</body></html>", PictureType::Unknown},
        {"<svgfoo/>", PictureType::Unknown},
        {"", PictureType::Unknown},
    };
    // A failure prints the first 12 bytes of the case.
    for (const auto& c : cases)
        EXPECT_EQ(SniffPictureType(c.bytes), c.type) << c.bytes.substr(0, 12);
}

TEST(EpubPictures, SvgIsKeptOnlyWhenItCannotRunScriptOrReachOut)
{
    std::string fit;
    // The accepted copy goes into `fit` without its DOCTYPE, so the book never refers to a DTD
    // outside itself.
    ASSERT_TRUE(SvgFitForBook(kSvg, fit));
    EXPECT_EQ(fit.find("DOCTYPE"), std::string::npos);  // no DTD from outside in a book
    EXPECT_NE(fit.find("<rect"), std::string::npos);

    // The xlink namespace is declared so that the link cases are well-formed and are refused for
    // what they do, not for their syntax.
    const std::string head =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"";
    const struct {
        const char* what;
        std::string svg;
    } refused[] = {
        {"script", head + "><script>alert(1)</script></svg>"},
        {"event attribute", head + " onload=\"alert(1)\"/>"},
        {"link out", head + "><image xlink:href=\"http://127.0.0.1/a.png\"/></svg>"},
        {"foreign object", head + "><foreignObject><p/></foreignObject></svg>"},
        {"style import", head + "><style>@import url(http://127.0.0.1/a.css);</style></svg>"},
        {"entity", "<!DOCTYPE svg [<!ENTITY x \"y\">]>" + head + ">&x;</svg>"},
        {"not well-formed", head + "><rect></svg>"},
        {"not an svg root", "<html xmlns=\"http://www.w3.org/2000/svg\"/>"},
    };
    for (const auto& c : refused)
        EXPECT_FALSE(SvgFitForBook(c.svg, fit)) << c.what;
    // References inside the document, such as #a and url(#g), are still accepted.
    EXPECT_TRUE(SvgFitForBook(head + "><use xlink:href=\"#a\"/><rect fill=\"url(#g)\"/></svg>", fit));
}

TEST(EpubPictures, EachFileOnceUnderOurOwnNames)
{
    TempAppDir dir;
    StorePicture("7", "100001_1.jpg", kTinyJpeg);
    StorePicture("7", "100001_2 图?.gif", kTinyGif);
    // The name says PNG, but the bytes are a JPEG.
    StorePicture("7", "100001_3.png", kTinyJpeg);  // a JPEG under a wrong name
    StorePicture("7", "100001_4.bmp", std::string("BM") + std::string(60, '\0'));
    StorePicture("7", "100001_5.jpg", "<html>404</html>");
    StorePicture("7", "100001_6.jpg", "");
    // This picture lies outside the book's folder and can be reached only through
    // "../outside.jpg".
    WriteFileBytes(AppDir() + "Book/outside.jpg", kTinyJpeg);

    FakeConverter converter;
    // The set reads pictures from book 7's folder and hands anything it cannot keep as it is to
    // the converter.
    EpubPictureSet pictures(BookFolder("7"), &converter);
    const EpubPicture* jpeg = pictures.Take("100001_1.jpg");
    ASSERT_NE(jpeg, nullptr);
    // A second Take of the same name returns the same entry and takes no new number.
    EXPECT_EQ(pictures.Take("100001_1.jpg"), jpeg);
    // The first picture taken gets p0001, and its extension and media type follow the type read
    // from its bytes.
    EXPECT_EQ(jpeg->item.href, "images/p0001.jpg");
    EXPECT_EQ(jpeg->item.mediaType, "image/jpeg");
    EXPECT_EQ(jpeg->bytes, kTinyJpeg);

    // A stored name with a space, a CJK character and "?" is still found, and in the book it gets
    // a name of the set's own making.
    const EpubPicture* gif = pictures.Take("100001_2 图?.gif");
    ASSERT_NE(gif, nullptr);
    EXPECT_EQ(gif->item.href, "images/p0002.gif");
    const EpubPicture* misnamed = pictures.Take("100001_3.png");
    ASSERT_NE(misnamed, nullptr);
    // The media type comes from the bytes, so the misnamed file is image/jpeg.
    EXPECT_EQ(misnamed->item.mediaType, "image/jpeg");
    // The BMP is converted and kept as PNG under p0004.png.
    const EpubPicture* converted = pictures.Take("100001_4.bmp");
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(converted->item.href, "images/p0004.png");
    EXPECT_EQ(converted->bytes, kTinyPng);

    // Refused: bytes that are not a picture, an empty file, a name never stored, names that leave
    // the folder, an address, "..", an empty name, and a subfolder.
    for (const char* refused : {"100001_5.jpg", "100001_6.jpg", "100001_9.jpg", "../outside.jpg",
                                "http://127.0.0.1/a.jpg", "..", "", "sub/100001_1.jpg"})
        EXPECT_EQ(pictures.Take(refused), nullptr) << refused;
    const int calls = converter.calls;
    // A name that failed once is answered from memory without calling the converter again.
    EXPECT_EQ(pictures.Take("100001_5.jpg"), nullptr);  // a failure is remembered too
    EXPECT_EQ(converter.calls, calls);
    // Only the four accepted pictures are in the set.
    EXPECT_EQ(pictures.Pictures().size(), 4u);

    // Without a converter, a BMP cannot be kept.
    EpubPictureSet withoutConverter(BookFolder("7"), nullptr);
    EXPECT_EQ(withoutConverter.Take("100001_4.bmp"), nullptr);
}
