#pragma once
// Text boxes of several lines hand their text back with a lone "\n" between lines.
#include <string>

// `edited` (8-bit text from such a box) with the line breaks of `original`, the value the box
// was filled with: a value written on Windows keeps its "\r\n".
std::string WithLineBreaksOf(const std::string& edited, const std::string& original);
