/*
 * Decodes picture bytes into tightly packed RGBA rows, refusing a picture over the limits by its
 * header size before any pixel is read.
 */
#include "QtPictureDecoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <cstring>

namespace pierwick::host {

std::optional<platform::Picture> QtPictureDecoder::decode(const std::vector<std::uint8_t>& bytes,
                                                          int maxWidth, int maxHeight) {
    if (bytes.empty()) return std::nullopt;
    // Wraps the bytes without copying them, so they must outlive the reader.
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // A format that can't tell its size up front is refused as well.
    if (!size.isValid() || size.width() <= 0 || size.height() <= 0 || size.width() > maxWidth ||
        size.height() > maxHeight)
        return std::nullopt;
    // The whole picture in megabytes, with room for the decoder's own conversion.
    reader.setAllocationLimit(
        static_cast<int>(static_cast<qint64>(maxWidth) * maxHeight * 4 / (1024 * 1024)) + 1);
    // Limits of 4096 by 4096 allow 64 + 1 MB. Limits of 100 by 100 divide to 0, and the added 1
    // matters there: Qt takes 0 as no limit.
    QImage image = reader.read();
    // Checked again, as the decoded size need not match the header's.
    if (image.isNull() || image.width() > maxWidth || image.height() > maxHeight) return std::nullopt;
    image = image.convertToFormat(QImage::Format_RGBA8888);
    platform::Picture picture{image.width(), image.height(), {}};
    picture.rgba.resize(static_cast<size_t>(image.width()) * image.height() * 4);
    // Copied row by row, so the result does not depend on QImage's own line length.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(picture.rgba.data() + static_cast<size_t>(y) * image.width() * 4, image.constScanLine(y),
                    static_cast<size_t>(image.width()) * 4);
    return picture;
}

} // namespace pierwick::host
