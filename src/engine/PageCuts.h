#pragma once
// Cutting the interesting part out of a fetched page by a rule's two markers. Positions are
// byte positions: markers are found by plain byte search, as rules were always written.
#include <string>

// The chapter list of a contents page: from the start marker up to the end marker that follows
// it, less the one byte just before the end marker unless that byte ends a two- or four-byte
// character (then the whole character stays). Without a start marker, everything before the
// first end marker; without an end marker after the start, nothing.
std::string CutTocFragment(const std::string& page, const std::string& start, const std::string& end);

// The chapter text of a page: after the start marker up to the end marker that follows it,
// less the one byte just before the end marker, again unless that byte ends a two- or four-byte
// character. False when the page has no such end marker (the page has no body); `body` may be
// empty on true.
bool CutChapterBody(const std::string& page, const std::string& start, const std::string& end,
                    std::string& body);
