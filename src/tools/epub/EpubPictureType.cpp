/*
 * Recognises a picture's format from its leading bytes and, for SVG, decides whether the file can
 * go into a book. SniffPictureType tries fixed signatures before a scan of the XML prolog;
 * IsEpubCoreType, PictureMediaType and PictureExtension then map the result, and only four types
 * get a media type and extension. SvgFitForBook runs a textual check for style that loads from
 * elsewhere, then a full XML pass that rejects declared entities, a root other than svg, scripting
 * elements, event attributes and outside links, and on success hands back the file without its
 * document type declaration.
 */
#include "tools/epub/EpubPictureType.h"

#include <QByteArray>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

bool StartsWith(std::string_view bytes, std::string_view magic)
{
    return bytes.substr(0, magic.size()) == magic;
}

bool IsXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Past the XML declaration, comments, processing instructions and a document type
// declaration: the root element is an "svg".
bool LooksLikeSvg(std::string_view text)
{
    if (StartsWith(text, "\xEF\xBB\xBF"))
        text.remove_prefix(3);
    // Each pass skips one prolog item; after 64 items, or at an item with no end, the text is not
    // taken as SVG.
    for (int guard = 0; guard < 64; ++guard) {
        while (!text.empty() && IsXmlSpace(text.front()))
            text.remove_prefix(1);
        std::string_view end;
        if (StartsWith(text, "<?"))
            end = "?>";
        else if (StartsWith(text, "<!--"))
            end = "-->";
        else if (StartsWith(text, "<!"))
            end = ">";
        else
            return StartsWith(text, "<svg") &&
                   (text.size() > 4 && (IsXmlSpace(text[4]) || text[4] == '>' || text[4] == '/'));
        const size_t at = text.find(end, 2);
        if (at == std::string_view::npos)
            return false;
        text.remove_prefix(at + end.size());
    }
    return false;
}

}  // namespace

PictureType SniffPictureType(std::string_view bytes)
{
    if (StartsWith(bytes, "\xFF\xD8\xFF"))
        return PictureType::Jpeg;
    if (StartsWith(bytes, "\x89PNG\r\n\x1A\n"))
        return PictureType::Png;
    if (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a"))
        return PictureType::Gif;
    // The WebP tag sits at offset 8, after the RIFF size field.
    if (StartsWith(bytes, "RIFF") && bytes.substr(8, 4) == "WEBP")
        return PictureType::Webp;
    if (StartsWith(bytes, "BM") && bytes.size() > 14)
        return PictureType::Bmp;
    // Only the first 4096 bytes are scanned, which bounds the work on large files.
    if (LooksLikeSvg(bytes.substr(0, 4096)))
        return PictureType::Svg;
    return PictureType::Unknown;
}

// WebP and BMP are recognised but fall outside this set, so they need converting.
bool IsEpubCoreType(PictureType type)
{
    return type == PictureType::Jpeg || type == PictureType::Png || type == PictureType::Gif ||
           type == PictureType::Svg;
}

const char* PictureMediaType(PictureType type)
{
    switch (type) {
    case PictureType::Jpeg: return "image/jpeg";
    case PictureType::Png: return "image/png";
    case PictureType::Gif: return "image/gif";
    case PictureType::Svg: return "image/svg+xml";
    // Any other type gets an empty text.
    default: return "";
    }
}

const char* PictureExtension(PictureType type)
{
    switch (type) {
    case PictureType::Jpeg: return ".jpg";
    case PictureType::Png: return ".png";
    case PictureType::Gif: return ".gif";
    case PictureType::Svg: return ".svg";
    default: return "";
    }
}

namespace {

// Style sheets may fetch from outside too: "@import" and "url(...)" other than to "#...".
bool StyleReachesOut(const std::string& bytes)
{
    // Works on a lower-cased copy of the whole file, so "@IMPORT" and "URL(" count wherever they
    // appear.
    std::string lower(bytes.size(), ' ');
    std::transform(bytes.begin(), bytes.end(), lower.begin(), Lower);
    if (lower.find("@import") != std::string::npos)
        return true;
    for (size_t at = lower.find("url("); at != std::string::npos; at = lower.find("url(", at + 4)) {
        size_t k = at + 4;
        while (k < lower.size() && (IsXmlSpace(lower[k]) || lower[k] == '"' || lower[k] == '\''))
            ++k;
        // Example: "url( '#grad')" skips the space and quote and passes; "url(a.png)" returns
        // true.
        if (k >= lower.size() || lower[k] != '#')
            return true;
    }
    return false;
}

// The bytes less their document type declaration, if any comes before the root.
std::string WithoutDoctype(const std::string& bytes)
{
    const size_t start = bytes.find("<!DOCTYPE");
    // A "<!DOCTYPE" after the root stays; when there is no "<svg", find gives npos and the
    // declaration is still removed.
    if (start == std::string::npos || start > bytes.find("<svg"))
        return bytes;
    const size_t bracket = bytes.find('[', start);
    size_t end = bytes.find('>', start);
    // An internal subset can hold a '>' of its own, so when '[' comes before the first '>', the
    // end is the first '>' after the ']'.
    if (bracket != std::string::npos && bracket < end)
        end = bytes.find('>', bytes.find(']', bracket));
    if (end == std::string::npos)
        return bytes;
    return bytes.substr(0, start) + bytes.substr(end + 1);
}

}  // namespace

bool SvgFitForBook(const std::string& bytes, std::string& fit)
{
    // The textual check runs first and also covers style text that the XML pass never inspects.
    if (StyleReachesOut(bytes))
        return false;
    QXmlStreamReader reader(QByteArray::fromStdString(bytes));
    bool sawRoot = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // A DTD that declares entities or notations is refused, so nothing declared there can
            // be expanded later.
            if (!reader.entityDeclarations().isEmpty() || !reader.notationDeclarations().isEmpty())
                return false;
            break;
        case QXmlStreamReader::StartElement: {
            const QString name = reader.name().toString().toLower();
            // The first element must be svg in the SVG namespace; name() is the local name, so a
            // prefix does not matter.
            if (!sawRoot && (name != QLatin1String("svg") ||
                             reader.namespaceUri() != QLatin1String("http://www.w3.org/2000/svg")))
                return false;
            sawRoot = true;
            // Checked lower-cased at any depth, so "foreignObject" matches too.
            if (name == QLatin1String("script") || name == QLatin1String("foreignobject") ||
                name == QLatin1String("handler"))
                return false;
            for (const QXmlStreamAttribute& attribute : reader.attributes()) {
                const QString attributeName = attribute.name().toString().toLower();
                if (attributeName.startsWith(QLatin1String("on")))
                    return false;
                // Local attribute name, so a prefixed href is checked too; only in-document links
                // starting with '#' pass.
                if (attributeName == QLatin1String("href") && !attribute.value().startsWith(u'#'))
                    return false;
            }
            break;
        }
        // Any entity reference the reader reports rejects the file.
        case QXmlStreamReader::EntityReference: return false;
        default: break;
        }
    }
    if (reader.hasError() || !sawRoot)
        return false;
    // fit is set only on success and keeps everything but the document type declaration.
    fit = WithoutDoctype(bytes);
    return true;
}
