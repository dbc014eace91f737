/*
 * Turns a chapter body's picture and script tags into references to files the engine downloads,
 * queuing one PictureEntry per file. It also supplies the marker that fences those references off
 * from the later text steps. All tags are matched first and then handled one by one.
 */
#include "engine/TagScan.h"

#include <algorithm>
#include <cctype>
#include <random>
#include <string_view>

#include "db/LibraryFiles.h"
#include "toolkit/MyFunction.h"
#include "toolkit/RegExp.h"
#include "toolkit/TextCodec.h"
#include "toolkit/TextReplace.h"

namespace {

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool Matches(TRegExp& regexp, const std::string& pattern, const std::string& subject)
{
    regexp.SetPattern(pattern);
    return regexp.Execute(subject).Count() > 0;
}

}  // namespace

std::string TagSourceAddress(const std::string& tag)
{
    // The first "src" anywhere in the tag is taken, and the byte after it is assumed to be '='.
    const size_t src = tag.find("src");
    if (src == std::string::npos)
        return {};
    // In 1-based positions: k is "src", the byte at k + 4 follows "src=", searches start at k + 6.
    const int k = static_cast<int>(src) + 1;
    if (static_cast<size_t>(k + 3) >= tag.size())
        return {};
    const char q = tag[static_cast<size_t>(k + 3)];
    // Take <img src="a.jpg">: k is 6, q is the quote at index 9, the close is at position 16, and
    // the 5 bytes from index 10 give a.jpg. A close at or before k + 5 gives "".
    if (q == '\'' || q == '"') {
        const int close = PosAfter(k + 5, tag, std::string(1, q));
        if (close <= k + 5)
            return {};
        return tag.substr(static_cast<size_t>(k + 4), static_cast<size_t>(close - (k + 5)));
    }
    const int space = PosAfter(k + 5, tag, " ");
    const int bracket = PosAfter(k + 5, tag, ">");
    // Unquoted, the nearer of a space or '>' ends the address; when neither search gives a
    // position past k + 5, only the address's first byte is taken.
    int end = k + 5;
    if (space > k + 5 && bracket > k + 5)
        end = std::min(space, bracket);
    else if (space > k + 5)
        end = space;
    else if (bracket > k + 5)
        end = bracket;
    return tag.substr(static_cast<size_t>(k + 3), static_cast<size_t>(end - (k + 4)));
}

std::string PictureFileExtension(const std::string& address)
{
    std::string extension = UrlExtension(address);
    // Control bytes, DEL and separator characters become '_', so an extension "j p/g" becomes
    // "j_p_g".
    for (char& c : extension) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || std::string_view("/\\?#%:*\"<>| &'").find(c) != std::string_view::npos)
            c = '_';
    }
    // A file name has room for 255 bytes; an address is no reason to fail on that.
    if (extension.size() > 32)
        extension.resize(32);
    return extension;
}

bool RewriteTags(std::string& body, const TagScanSetup& setup, TRegExp& regexp,
                 std::vector<PictureEntry>& pictures, const std::function<bool()>& betweenTags)
{
    regexp.SetIgnoreCase(true);
    regexp.SetGlobal(true);
    regexp.SetPattern(kTagPattern);
    const TMatchCollection tags = regexp.Execute(body);
    const std::string& mark = setup.marker;
    // Counts only queued files, so names run 1, 2, ... in queue order; tags that are left alone or
    // shown by address use no number.
    int n = 0;
    for (const TMatch& match : tags) {
        const std::string& tag = match.Value;
        const bool hasSource = tag.find("src") != std::string::npos;
        const std::string address =
            hasSource ? ResolveLink(TagSourceAddress(tag), setup.chapterAddress) : std::string();
        // A tag without a usable address needs no file: it stays as it is.
        if (!address.empty() && !(!setup.dellink.empty() && Matches(regexp, setup.dellink, address))) {
            const bool script = Lower(tag.substr(0, 2)) == "<s";
            const std::string extension = PictureFileExtension(address);
            auto queue = [&] {
                ++n;
                // For example, number "12", pagePart "", the third queued file and extension "jpg"
                // make 12_3.jpg in the book's folder.
                const std::string name =
                    setup.number + "_" + setup.pagePart + std::to_string(n) + "." + extension;
                pictures.push_back({.address = address,
                                    .path = BookFilePath(setup.bookKey, name),
                                    .bookKey = setup.bookKey,
                                    .chapterAddress = setup.chapterAddress,
                                    .chapterTitle = setup.chapterTitle,
                                    .bookName = setup.bookName});
                return name;
            };
            // Any tag starting with "<s" in either case is taken for a script; only those whose
            // address has the extension txt are queued and rewritten, and the rest stay.
            if (script) {
                if (Lower(UrlExtension(address)) == "txt")
                    ReplaceAll(body, tag,
                               mark + "&lt;script&nbsp;src=\"" + queue() + "\"&gt;&lt;/script&gt;" + mark +
                                   "<script>");
            } else if (setup.pictureFlag != "1") {
                // When the picture flag is anything but "1", the tag shows the absolute address
                // between [IMG] marks and nothing is queued.
                ReplaceAll(body, tag, "[IMG]" + address + "[/IMG]<br>");
            } else {
                ReplaceAll(body, tag, mark + "&lt;img&nbsp;src=\"" + queue() + "\"&gt;" + mark + "<br>");
            }
        }
        // Called after every matched tag, handled or not; false leaves the body partly rewritten
        // for the caller to discard.
        if (betweenTags && !betweenTags())
            return false;
    }
    return true;
}

const std::string& EngineTagMarker()
{
    // Characters of the private use area: the text conversion passes them on as they are, no
    // text pattern of a rule is written for them, and they are drawn anew in every run, so that
    // no page can carry them in this order.
    static const std::string marker = [] {
        // Each code point in U+E000..U+E0FF takes exactly three UTF-8 bytes (U+E001 is EE 80 81),
        // so the marker has 24 bytes before conversion. As a function-local static it is drawn
        // once per process, and its initialisation is thread-safe.
        std::random_device device;
        std::uniform_int_distribution<unsigned> pick(0xE000, 0xE0FF);
        std::string utf8;
        for (int i = 0; i < 8; ++i) {
            const unsigned code = pick(device);
            utf8 += static_cast<char>(0xE0 | (code >> 12));
            utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        }
        return Utf8ToGb(utf8);
    }();
    return marker;
}
