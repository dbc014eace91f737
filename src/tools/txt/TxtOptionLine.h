#pragma once
// The first line of a TXT template file: "[numbering,line breaks,extension]", for example
// "[True,True,.txt]". It is read as the old template files were written for: everything before
// the first "]", less its first character, split into fields at commas and blanks, where a field
// in double quotes may hold both (two double quotes inside stand for one).
#include <optional>
#include <string>
#include <vector>

std::vector<std::string> TxtOptionFields(const std::string& firstLine);

// A number (0 is false, any other true), or "True" or "False" in any letter case.
std::optional<bool> TxtTruthValue(const std::string& field);
