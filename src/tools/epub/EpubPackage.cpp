/*
 * Produces the fixed EPUB files around the chapters as UTF-8 text: the container file pointing at
 * the package document, the style sheet, the package document with its metadata, manifest and
 * spine, and the two tables of contents. The identifier and timestamp are made here as well and
 * travel in EpubBookInfo, so the package document and the NCX carry the same identifier.
 */
#include "tools/epub/EpubPackage.h"

#include <QByteArray>
#include <QUuid>

#include "toolkit/TextCodec.h"
#include "tools/epub/EpubXml.h"

namespace {

// RFC 4122's name space for URLs: the name is a URL-like text of ours.
const QUuid kUrlNamespace(0x6ba7b811, 0x9dad, 0x11d1, 0x80, 0xb4, 0x00, 0xc0, 0x4f, 0xd4, 0x30, 0xc8);

}  // namespace

std::string EpubBookIdentifier(const std::string& bookKey, const std::string& address)
{
    // Only the key and the address enter the name, so the same book gives the same UUID on every
    // export; the address is hashed as UTF-8.
    const std::string name = "taloran:book/" + bookKey + "/" + GbToUtf8(address);
    const QUuid uuid = QUuid::createUuidV5(kUrlNamespace, QByteArray::fromStdString(name));
    // WithoutBraces gives the 36-character hyphenated form that follows "urn:uuid:".
    return "urn:uuid:" + uuid.toString(QUuid::WithoutBraces).toStdString();
}

std::string EpubTimestamp(std::time_t moment)
{
    std::tm utc{};
    // gmtime_r fills the local tm, so no static result is shared between threads.
    gmtime_r(&moment, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::string EpubContainerXml()
{
    return std::string(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
               "<rootfiles>\n<rootfile full-path=\"") +
           kEpubPackagePath +
           "\" media-type=\"application/oebps-package+xml\"/>\n</rootfiles>\n</container>\n";
}

std::string EpubStyleSheet()
{
    // No font families or fixed sizes: the reader's own fonts and size settings apply.
    return "body { margin: 0 0.6em; line-height: 1.8; text-align: justify; }\n"
           "h1, h2 { text-align: center; font-size: 1.3em; line-height: 1.4; margin: 1em 0 1.2em; }\n"
           "p { text-indent: 2em; margin: 0 0 0.6em 0; }\n"
           "p.pic { text-indent: 0; text-align: center; }\n"
           "img { max-width: 100%; }\n"
           "nav ol { list-style-type: none; padding-left: 0; }\n"
           "nav li { margin: 0.3em 0; }\n";
}

std::string EpubPackageDocument(const EpubBookInfo& book, const std::vector<EpubManifestItem>& chapters,
                                const std::vector<EpubManifestItem>& images)
{
    // unique-identifier names the dc:identifier element by its id "bookid"; the two must match.
    std::string opf =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" unique-identifier=\"bookid\""
        " xml:lang=\"zh-CN\">\n"
        "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
        "<dc:identifier id=\"bookid\">" +
        XmlEscaped(book.identifier) +
        "</dc:identifier>\n"
        "<dc:title>" +
        XmlEscaped(book.title) +
        "</dc:title>\n"
        "<dc:language>zh-CN</dc:language>\n";
    // Empty optional metadata is left out entirely rather than written as an empty element.
    if (!book.creator.empty())
        opf += "<dc:creator>" + XmlEscaped(book.creator) + "</dc:creator>\n";
    if (!book.source.empty())
        opf += "<dc:source>" + XmlEscaped(book.source) + "</dc:source>\n";
    // modified is written unescaped; ExportEpub fills it from EpubTimestamp, which yields only
    // digits and separators.
    opf += "<meta property=\"dcterms:modified\">" + book.modified +
           "</meta>\n"
           "</metadata>\n<manifest>\n";
    // properties="nav" marks this item as the EPUB 3 table of contents; like the NCX it stays out
    // of the spine.
    opf += std::string("<item id=\"nav\" href=\"") + kEpubNavHref +
           "\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>\n";
    // The id "ncx" is what the spine's toc attribute refers to below.
    opf += std::string("<item id=\"ncx\" href=\"") + kEpubNcxHref +
           "\" media-type=\"application/x-dtbncx+xml\"/>\n";
    opf += std::string("<item id=\"css\" href=\"") + kEpubStyleHref + "\" media-type=\"text/css\"/>\n";
    // Chapters first, then images, each with the id, href and media type the caller set.
    for (const auto* items : {&chapters, &images})
        for (const EpubManifestItem& item : *items)
            opf += "<item id=\"" + item.id + "\" href=\"" + item.href + "\" media-type=\"" + item.mediaType +
                   "\"/>\n";
    opf += "</manifest>\n<spine toc=\"ncx\">\n";
    // Only chapters enter the spine, in the order given, which is the reading order.
    for (const EpubManifestItem& chapter : chapters)
        opf += "<itemref idref=\"" + chapter.id + "\"/>\n";
    opf += "</spine>\n</package>\n";
    return XmlDocumentBytes(opf);
}

std::string EpubNavDocument(const EpubBookInfo& book, const std::vector<EpubManifestItem>& chapters)
{
    const std::string contents = "目录";
    // The nav document sits directly in the folder, so the style href and chapter hrefs need none
    // of the "../" that chapter files use.
    std::string nav = XhtmlStart(book.title, kEpubStyleHref);
    nav += "<nav epub:type=\"toc\" id=\"toc\">\n<h1>" + contents + "</h1>\n<ol>\n";
    for (const EpubManifestItem& chapter : chapters)
        nav += "<li><a href=\"" + chapter.href + "\">" + XmlEscaped(chapter.title) + "</a></li>\n";
    nav += "</ol>\n</nav>\n";
    nav += kXhtmlEnd;
    return XmlDocumentBytes(nav);
}

std::string EpubNcxDocument(const EpubBookInfo& book, const std::vector<EpubManifestItem>& chapters)
{
    // dtb:uid repeats the package identifier; depth 1 and the zero page counts describe a flat
    // list without page numbers.
    std::string ncx =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\" xml:lang=\"zh-CN\">\n"
        "<head>\n"
        "<meta name=\"dtb:uid\" content=\"" +
        XmlEscaped(book.identifier) +
        "\"/>\n"
        "<meta name=\"dtb:depth\" content=\"1\"/>\n"
        "<meta name=\"dtb:totalPageCount\" content=\"0\"/>\n"
        "<meta name=\"dtb:maxPageNumber\" content=\"0\"/>\n"
        "</head>\n"
        "<docTitle><text>" +
        XmlEscaped(book.title) + "</text></docTitle>\n<navMap>\n";
    int order = 0;
    // playOrder counts from 1 in list order: the third chapter becomes navPoint "np3" with
    // playOrder 3.
    for (const EpubManifestItem& chapter : chapters) {
        const std::string n = std::to_string(++order);
        ncx += "<navPoint id=\"np" + n + "\" playOrder=\"" + n + "\"><navLabel><text>" +
               XmlEscaped(chapter.title) + "</text></navLabel><content src=\"" + chapter.href +
               "\"/></navPoint>\n";
    }
    ncx += "</navMap>\n</ncx>\n";
    return XmlDocumentBytes(ncx);
}
