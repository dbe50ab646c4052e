/*
 * Builds test image files in memory. encoded hands a colour gradient to Qt's writer. animatedGif
 * and largePng assemble their formats byte by byte, largePng using zlib for chunk CRCs, deflate
 * compression and the Adler-32 trailer. heic converts a small PNG with the external heif-enc tool.
 * encoded and heic give an empty byte array when the writer or tool fails.
 */
#include "support/ImageFixtures.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <zlib.h>

#include <span>

namespace ImageFixtures {

// Colours change with position, e.g. pixel (3, 2) is red 30, green 30, blue 128, so the file is
// not one flat colour; empty when Qt cannot write the format.
QByteArray encoded(const char* format, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 10 % 256, y * 15 % 256, 128));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image))
        return {};
    return buffer.data();
}

// Every frame repeats the same fixed bytes, so the frame count is the only input; with 0 frames
// the header is followed straight by the trailer byte.
QByteArray animatedGif(int frames) {
    QByteArray gif("GIF89a");
    gif += QByteArray::fromHex("0100"
                               "0100"
                               "80"
                               "00"
                               "00"); // 1×1 canvas, 2-colour global table
    gif += QByteArray::fromHex("000000"
                               "ffffff");
    gif += QByteArray::fromHex("21ff0b") + "NETSCAPE2.0" +
           QByteArray::fromHex("03010000"
                               "00");
    for (int i = 0; i < frames; ++i) {
        gif += QByteArray::fromHex("21f904"
                                   "00"
                                   "0a00"
                                   "00"
                                   "00"); // 0.1 s per frame
        gif += QByteArray::fromHex("2c"
                                   "0000"
                                   "0000"
                                   "0100"
                                   "0100"
                                   "00"); // frame at 0,0 of 1×1
        gif += QByteArray::fromHex("02"
                                   "02"
                                   "4401"
                                   "00"); // LZW: clear, pixel 0, end
    }
    gif += ';';
    return gif;
}

namespace {

// A chunk is the big-endian length of the data alone, then type and data, then a CRC-32 taken over
// type and data together, which is why the type is put in front of the data before hashing.
void appendChunk(QByteArray& png, const char* type, const QByteArray& data) {
    QByteArray chunk(type, 4);
    chunk += data;
    char length[4];
    qToBigEndian<quint32>(static_cast<quint32>(data.size()), length);
    char crc[4];
    qToBigEndian<quint32>(static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>(chunk.constData()),
                                                     static_cast<uInt>(chunk.size()))),
                          crc);
    png += QByteArray(length, 4) + chunk + QByteArray(crc, 4);
}

} // namespace

// The size of the uncompressed image data is worked out from the row layout first, then produced
// as one 1 MiB compressed block of zeros repeated plus a final shorter block, while the Adler-32
// is combined per block rather than computed over the whole data.
QByteArray largePng(int width, int height, PngPixels pixels, bool interlaced) {
    QByteArray png = QByteArray::fromHex("89504e470d0a1a0a");
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(width), header.data());
    qToBigEndian<quint32>(static_cast<quint32>(height), header.data() + 4);
    const bool rgba16 = pixels == PngPixels::rgba16;
    header[8] = rgba16 ? 16 : 8; // bit depth
    header[9] = rgba16 ? 6 : 0;  // colour type; then deflate, adaptive filter
    header[12] = interlaced ? 1 : 0;
    appendChunk(png, "IHDR", header);

    // Every row is the filter byte "none" and black pixels: the image data is all zero bytes.
    struct Pass {
        int xStart, yStart, xStep, yStep;
    };
    static constexpr Pass adam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                     {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    static constexpr Pass whole[] = {{0, 0, 1, 1}};
    qint64 total = 0;
    for (const Pass& pass : interlaced ? std::span<const Pass>(adam7) : std::span<const Pass>(whole)) {
        // Ceiling division over the pixels from the pass start; a pass starting beyond the image
        // is empty. Width 10 in the pass with xStart 4 and step 8 gives (10 - 4 + 7) / 8 = 1
        // column.
        const qint64 passWidth = width > pass.xStart ? (width - pass.xStart + pass.xStep - 1) / pass.xStep : 0;
        const qint64 passHeight = height > pass.yStart ? (height - pass.yStart + pass.yStep - 1) / pass.yStep : 0;
        // A row is one filter byte plus 1 byte a pixel for grey8 or 8 for rgba16, and empty passes
        // add nothing, not even filter bytes: a 3 × 2 grey8 image without interlace needs 2 × (3 +
        // 1) = 8 bytes.
        if (passWidth > 0 && passHeight > 0)
            total += passHeight * (passWidth * (rgba16 ? 8 : 1) + 1);
    }
    constexpr qint64 kBlock = 1 << 20;
    const QByteArray zeros(kBlock, '\0');
    QByteArray compressed = QByteArray::fromHex("7801"); // zlib header, no preset dictionary
    uLong adler = adler32(0, nullptr, 0);
    // Window bits -15 give raw deflate with no zlib header or checksum, since both are written
    // here separately; the output buffer is sized by deflateBound so a single deflate call fits.
    const auto compress = [&](qint64 size, int flush) {
        z_stream stream{};
        deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        QByteArray out(qsizetype(deflateBound(&stream, uLong(size)) + 16), '\0');
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
        stream.avail_in = uInt(size);
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = uInt(out.size());
        deflate(&stream, flush);
        out.resize(qsizetype(stream.total_out));
        deflateEnd(&stream);
        return out;
    };
    const QByteArray fullBlock = compress(kBlock, Z_FULL_FLUSH); // byte-aligned, so it can be repeated
    // The Adler-32 of one block of zeros, reused for each repeated block.
    const uLong blockAdler = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(zeros.constData()), kBlock);
    qint64 left = total;
    // Stops with between 1 and kBlock bytes left, or 0 when the image has no data: 2.5 MiB gives
    // two full blocks and a final 0.5 MiB one.
    for (; left > kBlock; left -= kBlock) {
        compressed += fullBlock;
        adler = adler32_combine(adler, blockAdler, kBlock);
    }
    // Only this last block uses Z_FINISH, so it alone closes the deflate stream.
    compressed += compress(left, Z_FINISH);
    // adler32_combine needs the length of the added part, hence left.
    adler = adler32_combine(
        adler, adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(zeros.constData()), uInt(left)), left);
    char trailer[4];
    // zlib stores the Adler-32 of the uncompressed bytes big-endian after the compressed data.
    qToBigEndian<quint32>(static_cast<quint32>(adler), trailer);
    compressed += QByteArray(trailer, 4);
    appendChunk(png, "IDAT", compressed);
    appendChunk(png, "IEND", {});
    return png;
}

// Empty when the source cannot be written, heif-enc cannot start or does not finish within 60 s,
// or it exits with a non-zero code.
QByteArray heic() {
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.png"));
    const QString target = dir.filePath(QStringLiteral("image.heic"));
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly) || file.write(encoded("png", 64, 48)) <= 0)
        return {};
    file.close();
    QProcess process;
    process.start(QStringLiteral("heif-enc"), {QStringLiteral("-o"), target, source});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    QFile result(target);
    return result.open(QIODevice::ReadOnly) ? result.readAll() : QByteArray();
}

} // namespace ImageFixtures
