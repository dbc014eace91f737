/*
 * Builds file paths under the application directory by appending fixed relative parts directly to
 * AppDir(). No separator is inserted between them, and book keys, numbers and file names go in
 * unchecked.
 */
#include "db/LibraryFiles.h"

#include "toolkit/AppDir.h"

std::string ChapterPagePath(const std::string& bookKey, const std::string& number)
{
    return AppDir() + "Book/" + bookKey + "/" + number + ".htm";
}

std::string BookListPagePath(const std::string& bookKey)
{
    return AppDir() + "Book/" + bookKey + "/List.htm";
}

std::string BookFolderPath()
{
    return AppDir() + "Book";
}

std::string HomePageFilePath()
{
    return AppDir() + "Model/home.htm";
}

std::string BookFolder(const std::string& bookKey)
{
    return AppDir() + "Book/" + bookKey;
}

std::string BookFilePath(const std::string& bookKey, const std::string& fileName)
{
    return BookFolder(bookKey) + "/" + fileName;
}
