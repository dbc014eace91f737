/*
 * Converts paths between the program's 8-bit text and UTF-8 file-system names, one call each way.
 */
#include "toolkit/FilePaths.h"

#include "toolkit/TextCodec.h"

std::filesystem::path PathFromText(const std::string& text8bit)
{
    return std::filesystem::path(GbToUtf8(text8bit));
}

std::string PathToText(const std::filesystem::path& path)
{
    return Utf8ToGb(path.native());
}
