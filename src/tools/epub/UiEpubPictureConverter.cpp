#include "tools/epub/UiEpubPictureConverter.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

bool UiEpubPictureConverter::ToPng(const std::string& bytes, std::string& png)
{
    QByteArray input = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer source(&input);
    QImageReader reader(&source);
    // An animated picture gives its first frame; a huge one is not worth a reader's memory.
    reader.setAllocationLimit(256);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return false;
    QByteArray output;
    QBuffer sink(&output);
    if (!sink.open(QIODevice::WriteOnly) || !image.save(&sink, "PNG"))
        return false;
    png.assign(output.constData(), static_cast<size_t>(output.size()));
    return true;
}
