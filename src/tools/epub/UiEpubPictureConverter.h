#pragma once
// The EPUB export's picture converter, over Qt Gui's image readers (WebP through Qt's image
// format plugins).
#include "tools/epub/EpubPictureConverter.h"

class UiEpubPictureConverter : public EpubPictureConverter {
public:
    bool ToPng(const std::string& bytes, std::string& png) override;
};
