#pragma once
// Choosing marker byte strings from a page's own bytes: short, stable strings (a tag with its id
// or class rather than text of the book), grown until the first occurrence is where the cut must
// begin or end.
#include <cstddef>
#include <string>
#include <vector>

#include "rules/PageScan.h"

struct MarkerCandidate {
    std::string text;
    std::size_t at = 0;  // where it stands in the page it was taken from
    int cost = 0;        // lower is better
};

// How unsteady a marker is across the books and chapters of a site: digits (addresses, ids,
// numbers) and the page's own title words cost much, other text a little, an id or class
// attribute makes a tag the marker a site keeps.
int MarkerCost(const std::string& marker, const std::string& pageTitle);

// The text of the page's <title>, for MarkerCost.
std::string PageTitleText(const std::string& page, const PageScan& scan);

// Strings starting at a tag (or with a few characters of text before a tag) that begins within
// [from, to], whose first occurrence in `page` at or after `searchFrom` is where they stand.
// Sorted by cost.
std::vector<MarkerCandidate> MarkersStartingIn(const std::string& page, const PageScan& scan,
                                               std::size_t from, std::size_t to, std::size_t searchFrom,
                                               const std::string& pageTitle);

// Strings that end exactly at `end` (one past their last byte), reaching back no further than
// `limit`, whose first occurrence in `page` is where they stand. Sorted by cost.
std::vector<MarkerCandidate> MarkersEndingAt(const std::string& page, const PageScan& scan, std::size_t end,
                                             std::size_t limit, const std::string& pageTitle);
