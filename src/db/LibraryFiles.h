#pragma once
// Where the library keeps its files below the application directory (native paths): the
// database lives beside them. The engine writes these files, the reader and the tools read them.
#include <string>

// AppDir + "Book/<book key>/<local number>.htm". (Named apart from the output tools' ChapterPagePath
// of tools/StoredChapters.h, which returns a std::filesystem::path: one linked program holds both.)
std::string ChapterPagePath(const std::string& bookKey, const std::string& number);
// AppDir + "Book/<book key>/List.htm".
std::string BookListPagePath(const std::string& bookKey);
// AppDir + "Book" (no trailing separator).
std::string BookFolderPath();
// AppDir + "Model/home.htm".
std::string HomePageFilePath();
// AppDir + "Book/<book key>" (no trailing separator).
std::string BookFolder(const std::string& bookKey);
// AppDir + "Book/<book key>/<file name>".
std::string BookFilePath(const std::string& bookKey, const std::string& fileName);
