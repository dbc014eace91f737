#pragma once
// The files that make a set of XHTML chapters an EPUB 3 book: the container file, the package
// document, the navigation document, the NCX for older readers, the style sheet. Texts are
// UTF-8, like the documents, which come out ready for the archive.
#include <ctime>
#include <string>
#include <vector>

// Where the files lie in the archive.
inline constexpr char kEpubMimetype[] = "application/epub+zip";
inline constexpr char kEpubContainerPath[] = "META-INF/container.xml";
inline constexpr char kEpubPackagePath[] = "OEBPS/content.opf";
inline constexpr char kEpubFolder[] = "OEBPS/";  // the hrefs below are relative to it
inline constexpr char kEpubNavHref[] = "nav.xhtml";
inline constexpr char kEpubNcxHref[] = "toc.ncx";
inline constexpr char kEpubStyleHref[] = "style.css";

struct EpubBookInfo {
    std::string title;       // the book's name
    std::string creator;     // may be empty
    std::string source;      // the contents address; may be empty
    std::string identifier;  // "urn:uuid:..."
    std::string modified;    // "CCYY-MM-DDThh:mm:ssZ"
};

struct EpubManifestItem {
    std::string id;    // an XML name: "c00001", "img0001"
    std::string href;  // relative to kEpubFolder: "text/c00001.xhtml"
    std::string mediaType;
    std::string title;  // chapters: what the tables of contents show
};

// A name-based UUID (version 5) of the book's key and contents address (8-bit text): the same
// book keeps its identifier across exports, so readers take a new export as the same book.
std::string EpubBookIdentifier(const std::string& bookKey, const std::string& address);
// The moment in the form dcterms:modified asks for, in UTC.
std::string EpubTimestamp(std::time_t moment);

std::string EpubContainerXml();
std::string EpubStyleSheet();
// `chapters` in reading order (the spine); `images` in any order.
std::string EpubPackageDocument(const EpubBookInfo& book, const std::vector<EpubManifestItem>& chapters,
                                const std::vector<EpubManifestItem>& images);
std::string EpubNavDocument(const EpubBookInfo& book, const std::vector<EpubManifestItem>& chapters);
std::string EpubNcxDocument(const EpubBookInfo& book, const std::vector<EpubManifestItem>& chapters);
