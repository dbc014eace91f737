#pragma once
// The contents addresses of a book: its address as it is, or, when the address holds "*", one
// address per page number from startadr to endadr, each number right-aligned with spaces in
// the width of the startadr text (so "01" gives " 1", not "01").
#include <string>
#include <vector>

#include "db/Records.h"

// Raises std::runtime_error with a message for the user when a page number is not a number or
// the range is unreasonably large.
std::vector<std::string> TocAddresses(const TMType& book);

// Pages of one book at most; more is a typing error, not a book.
inline constexpr long long kMaxTocPages = 10000;
