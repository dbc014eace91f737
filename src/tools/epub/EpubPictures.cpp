/*
 * Turns the name a stored page gives a picture into at most one book entry per name. Take
 * remembers each outcome in byName_, failures included, so Load runs once for each distinct name.
 * Load checks the name, reads the file within the size limit and sniffs its type from the bytes.
 * It keeps JPEG, PNG, GIF and an SVG made fit for the book as they are, and sends everything else
 * to the converter for PNG. Pictures are numbered by how many were kept before them, so the
 * numbers follow first use.
 */
#include "tools/epub/EpubPictures.h"

#include <cstdio>
#include <system_error>

#include "toolkit/AtomicFile.h"
#include "tools/epub/EpubPictureConverter.h"
#include "tools/epub/EpubPictureType.h"

namespace {

// The engine writes pictures beside the chapter page and names them bare in the page; anything
// else (a folder, an address, "..") points outside the book's folder.
bool IsBareFileName(const std::string& name)
{
    // The set is built with an explicit length of 3 so that the NUL is one of its characters; a
    // plain literal would end at the NUL. "a/b", "x\y" and "..", for example, are all refused.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

}  // namespace

EpubPictureSet::EpubPictureSet(std::filesystem::path bookFolder, EpubPictureConverter* converter)
    : folder_(std::move(bookFolder)), converter_(converter)
{}

const EpubPicture* EpubPictureSet::Take(const std::string& name)
{
    const auto known = byName_.find(name);
    if (known != byName_.end())
        return known->second;
    const EpubPicture* picture = Load(name);
    // A failure is stored as nullptr as well, so a missing picture named on many pages is looked
    // for on disk only once.
    byName_.emplace(name, picture);
    return picture;
}

const EpubPicture* EpubPictureSet::Load(const std::string& name)
{
    if (!IsBareFileName(name))
        return nullptr;
    const std::filesystem::path path = folder_ / name;  // file names are UTF-8 here
    std::error_code error;
    // `error` is tested last, so a failure of either call refuses the file, whatever the size test
    // said.
    if (!std::filesystem::is_regular_file(path, error) ||
        std::filesystem::file_size(path, error) > kMaxPictureBytes || error)
        return nullptr;
    std::string bytes;
    if (!ReadFileBytes(path.string(), bytes))
        return nullptr;

    PictureType type = SniffPictureType(bytes);
    if (type == PictureType::Svg) {
        std::string fit;
        if (SvgFitForBook(bytes, fit))
            bytes = std::move(fit);
        else
            type = PictureType::Unknown;  // a converter may still draw it
    }
    if (!IsEpubCoreType(type)) {
        std::string png;
        // The converter's output is sniffed again, so only bytes that really are PNG get a .png
        // name.
        if (converter_ == nullptr || !converter_->ToPng(bytes, png) ||
            SniffPictureType(png) != PictureType::Png)
            return nullptr;
        bytes = std::move(png);
        type = PictureType::Png;
    }

    char number[16];
    // Failures return before this line and take no number. The third picture kept gets "0003": id
    // "img0003", href "images/p0003.png" for a converted picture.
    std::snprintf(number, sizeof number, "%04zu", pictures_.size() + 1);
    // A deque keeps the addresses of earlier elements when one is added, so pointers already
    // handed out stay valid.
    EpubPicture& picture = pictures_.emplace_back();
    picture.item.id = std::string("img") + number;
    picture.item.href = std::string("images/p") + number + PictureExtension(type);
    picture.item.mediaType = PictureMediaType(type);
    picture.bytes = std::move(bytes);
    return &picture;
}
