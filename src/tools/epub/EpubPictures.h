#pragma once
// The pictures of a book's chapters as they go into an e-book: each file of the book's folder
// once, under a name of our own (images/p0001.jpg), JPEG, PNG, GIF and SVG as they are,
// other formats converted to PNG.
#include <deque>
#include <filesystem>
#include <map>
#include <string>

#include "tools/epub/EpubPackage.h"

class EpubPictureConverter;

struct EpubPicture {
    EpubManifestItem item;  // href relative to the package folder: "images/p0001.jpg"
    std::string bytes;
};

class EpubPictureSet {
public:
    // `converter` may be null: pictures that need converting are then left out.
    EpubPictureSet(std::filesystem::path bookFolder, EpubPictureConverter* converter);

    // The picture that a stored page names `name` (UTF-8, the value of its src), added on
    // first use. nullptr when it cannot go into the book: not a bare file name of the book's
    // folder, missing, unreadable, larger than kMaxPictureBytes, or in a format neither kept
    // nor convertible (an SVG that could run script counts as such).
    const EpubPicture* Take(const std::string& name);

    // In the order of first use; their bytes may be moved out once no picture is added anymore.
    std::deque<EpubPicture>& Pictures() { return pictures_; }

    static constexpr std::uintmax_t kMaxPictureBytes = 64u << 20;

private:
    const EpubPicture* Load(const std::string& name);

    std::filesystem::path folder_;
    EpubPictureConverter* converter_;
    std::deque<EpubPicture> pictures_;                  // stable addresses
    std::map<std::string, const EpubPicture*> byName_;  // failures too, as nullptr
};
