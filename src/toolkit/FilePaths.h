#pragma once
// File paths are file-system paths, never the program's 8-bit text. On this platform a file
// name is a run of bytes that every other program reads as UTF-8, so a name that comes from
// 8-bit text (a book's name, a rule file typed by the user) is converted here, once, and a path
// shown in a message is converted back here. Nothing else converts a path.
#include <filesystem>
#include <string>

// The path of a file or folder named by 8-bit text ("规则文件.XML", a book's name).
std::filesystem::path PathFromText(const std::string& text8bit);
// A path as 8-bit text, for messages and text boxes.
std::string PathToText(const std::filesystem::path& path);
