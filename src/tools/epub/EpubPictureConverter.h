#pragma once
// Turns a picture that many e-book readers cannot show (WebP, BMP, ...) into PNG. Decoding
// pictures needs Qt Gui, which the window-free code does not link: the windows hand in the
// real converter (UiEpubPictureConverter), tests may hand in their own.
#include <string>

class EpubPictureConverter {
public:
    virtual ~EpubPictureConverter() = default;
    // PNG bytes of the picture in `bytes`; false when the picture cannot be read.
    virtual bool ToPng(const std::string& bytes, std::string& png) = 0;
};
