#pragma once
// A quick, tolerant reading of a page's markup for the rule proposals: the tags with their byte
// positions in the page as fetched (8-bit text), the elements they open with an approximate
// nesting, the links, and how much text each element shows. It is not the HTML facade: the
// proposals need byte positions to choose markers from, and only an outline of the tree; every
// proposal is checked afterwards by the engine's own cutting.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct ScannedTag {
    std::string name;  // lower case
    bool closing = false;
    std::size_t begin = 0;  // the "<"
    std::size_t end = 0;    // one past the ">"
    std::string id;
    std::string cls;
    std::string href;  // links only; as written
};

struct ScannedElement {
    std::string name;
    std::string id;
    std::string cls;
    std::size_t tagBegin = 0;    // its start tag
    std::size_t tagEnd = 0;      // one past its start tag
    std::size_t closeBegin = 0;  // its end tag, or where it was closed implicitly
    std::size_t closeEnd = 0;    // one past its end tag (== closeBegin when implied)
    int parent = -1;
    int depth = 0;
    // Characters of text shown directly in it or in inline elements inside it, links left out.
    std::size_t text = 0;
    // Characters of link text anywhere inside it.
    std::size_t linkText = 0;
    std::size_t allText = 0;  // every character of text inside it
};

struct ScannedLink {
    int element = -1;       // its element
    std::size_t begin = 0;  // its start tag
    std::size_t end = 0;    // one past its end tag (or past its start tag when it has none)
    std::string href;
    std::string text;  // 8-bit text, whitespace collapsed, entities of spaces as spaces
};

class PageScan {
public:
    explicit PageScan(std::string_view page);

    const std::vector<ScannedTag>& Tags() const { return tags_; }
    const std::vector<ScannedElement>& Elements() const { return elements_; }
    const std::vector<ScannedLink>& Links() const { return links_; }
    // Position of the first tag at or after `at`, tags_.size() when none.
    std::size_t TagAtOrAfter(std::size_t at) const;

private:
    void Read(std::string_view page);
    void AddText(std::string_view text);
    void Open(const ScannedTag& tag);
    void Close(const std::string& name, std::size_t begin, std::size_t end);
    void PopTo(std::size_t count, std::size_t at);

    std::vector<ScannedTag> tags_;
    std::vector<ScannedElement> elements_;
    std::vector<ScannedLink> links_;
    std::vector<int> open_;  // indexes into elements_
    int openLink_ = -1;      // index into links_ while inside a link
};

// Characters of visible text in `text` (8-bit text): whitespace runs count once, a character
// reference counts as one character, a two- or four-byte character as one.
std::size_t VisibleLength(std::string_view text);
