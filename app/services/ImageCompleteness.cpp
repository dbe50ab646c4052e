#include "app/services/ImageCompleteness.h"

#include <QSet>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

namespace ImageCompleteness {

namespace {

/// Reads integers at offsets of `data`, in the byte order of the format, refusing to read past its end.
class Bytes {
public:
    Bytes(QByteArrayView data, bool bigEndian) : m_data(data), m_bigEndian(bigEndian) {}

    qsizetype size() const { return m_data.size(); }
    bool has(std::uint64_t offset, std::uint64_t length) const {
        return offset <= std::uint64_t(size()) && length <= std::uint64_t(size()) - offset;
    }
    std::uint8_t byte(qsizetype offset) const { return std::uint8_t(m_data[offset]); }
    /// The unsigned integer of `width` bytes (1, 2, 4 or 8) at `offset`, which `has` checked.
    std::uint64_t number(std::uint64_t offset, int width) const {
        std::uint64_t value = 0;
        for (int i = 0; i < width; ++i) {
            const std::uint64_t next = byte(qsizetype(offset) + (m_bigEndian ? i : width - 1 - i));
            value = value << 8 | next;
        }
        return value;
    }
    QByteArrayView slice(qsizetype offset, qsizetype length) const { return m_data.sliced(offset, length); }

private:
    QByteArrayView m_data;
    bool m_bigEndian;
};

// PNG header fields that decide the layout of the image data, checked as libpng checks them (it stops
// on an invalid one with an error it prints itself).
struct PngHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bitsPerPixel = 0;
    bool interlaced = false;
    bool palette = false;
};

std::optional<PngHeader> pngHeader(QByteArrayView data) {
    const Bytes ihdr(data, true);
    if (ihdr.size() != 13)
        return std::nullopt;
    PngHeader header{std::uint32_t(ihdr.number(0, 4)), std::uint32_t(ihdr.number(4, 4))};
    const int depth = ihdr.byte(8);
    const int colourType = ihdr.byte(9);
    const auto depthIn = [depth](std::initializer_list<int> allowed) {
        return std::find(allowed.begin(), allowed.end(), depth) != allowed.end();
    };
    int channels = 0;
    switch (colourType) {
    case 0:
        channels = depthIn({1, 2, 4, 8, 16}) ? 1 : 0;
        break;
    case 2:
        channels = depthIn({8, 16}) ? 3 : 0;
        break;
    case 3:
        channels = depthIn({1, 2, 4, 8}) ? 1 : 0;
        break;
    case 4:
        channels = depthIn({8, 16}) ? 2 : 0;
        break;
    case 6:
        channels = depthIn({8, 16}) ? 4 : 0;
        break;
    default:
        break;
    }
    if (channels == 0 || header.width == 0 || header.height == 0 || header.width > 0x7fffffff ||
        header.height > 0x7fffffff || ihdr.byte(10) != 0 || ihdr.byte(11) != 0 || ihdr.byte(12) > 1)
        return std::nullopt;
    header.bitsPerPixel = channels * depth;
    header.interlaced = ihdr.byte(12) == 1;
    header.palette = colourType == 3;
    return header;
}

// Whether the concatenated IDAT data is one whole zlib stream holding every row the header announces,
// each starting with a valid filter type: libpng stops with a printed error on anything else.
bool completePngData(const PngHeader& header, const QByteArray& compressed) {
    struct Pass {
        std::uint32_t xStart, yStart, xStep, yStep;
    };
    static constexpr Pass adam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                     {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    static constexpr Pass whole[] = {{0, 0, 1, 1}};
    // Rows as (count, bytes per row including the filter byte), in the order they are stored.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> rows;
    for (const Pass& pass : header.interlaced ? std::span<const Pass>(adam7) : std::span<const Pass>(whole)) {
        const std::uint64_t width =
            header.width > pass.xStart ? (header.width - pass.xStart + pass.xStep - 1) / pass.xStep : 0;
        const std::uint64_t height =
            header.height > pass.yStart ? (header.height - pass.yStart + pass.yStep - 1) / pass.yStep : 0;
        if (width > 0 && height > 0)
            rows.emplace_back(height, 1 + (width * std::uint64_t(header.bitsPerPixel) + 7) / 8);
    }

    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = uInt(compressed.size());
    std::vector<Bytef> buffer(64 * 1024);
    std::size_t pass = 0;
    std::uint64_t rowInPass = 0;
    std::uint64_t untilFilterByte = 0; // bytes of the current row still to come before the next filter byte
    bool valid = true;
    int status = Z_OK;
    while (valid && status == Z_OK) {
        stream.next_out = buffer.data();
        stream.avail_out = uInt(buffer.size());
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            break;
        const std::uint64_t produced = buffer.size() - stream.avail_out;
        for (std::uint64_t at = 0; valid && at < produced;) {
            if (untilFilterByte > 0) {
                const std::uint64_t skip = std::min(untilFilterByte, produced - at);
                untilFilterByte -= skip;
                at += skip;
                continue;
            }
            if (pass == rows.size() || buffer[at] > 4) { // data past the last row, or no such filter
                valid = false;
                break;
            }
            untilFilterByte = rows[pass].second - 1;
            ++at;
            if (++rowInPass == rows[pass].first) {
                ++pass;
                rowInPass = 0;
            }
        }
        if (produced == 0 && status == Z_OK && stream.avail_in == 0)
            break; // the stream ends early
    }
    inflateEnd(&stream);
    return valid && status == Z_STREAM_END && pass == rows.size() && untilFilterByte == 0;
}

// PNG: chunks of length, type, data and CRC-32, up to IEND. The CRC of the chunks the image needs
// (critical chunks: upper-case first letter) is checked here, as libpng would fail on it; a damaged
// optional chunk is only skipped by libpng, and so is accepted here. The header, the palette and the
// compressed image data are checked as libpng checks them, since it prints its own errors.
bool completePng(const Bytes& png) {
    std::optional<PngHeader> header;
    bool hasPalette = false;
    QByteArray imageData;
    for (std::uint64_t at = 8; png.has(at, 12);) {
        const std::uint64_t length = png.number(at, 4);
        if (length > 0x7fffffff || !png.has(at + 12, length))
            return false;
        const QByteArrayView typeAndData = png.slice(qsizetype(at) + 4, qsizetype(length) + 4);
        const QByteArrayView type = typeAndData.first(4);
        const QByteArrayView data = typeAndData.sliced(4);
        const bool critical = (typeAndData[0] & 0x20) == 0;
        const auto crc =
            std::uint32_t(::crc32(0, reinterpret_cast<const Bytef*>(typeAndData.data()), uInt(typeAndData.size())));
        if (critical && crc != png.number(at + 8 + length, 4))
            return false;
        if (at == 8 && !(type == "IHDR" && (header = pngHeader(data))))
            return false;
        if (type == "PLTE") {
            if (length == 0 || length % 3 != 0 || length / 3 > 256)
                return false;
            hasPalette = true;
        }
        if (type == "IDAT") {
            if (header->palette && !hasPalette)
                return false;
            imageData.append(data);
        }
        if (type == "IEND")
            return completePngData(*header, imageData);
        at += 12 + length;
    }
    return false;
}

// JPEG: marker segments with their lengths; after each start of scan, entropy-coded data in which a
// 0xFF byte is followed by 0x00 (a stuffed byte) or a restart marker; up to the end-of-image marker.
bool completeJpeg(const Bytes& jpeg) {
    const auto isRestart = [](std::uint8_t marker) { return marker >= 0xd0 && marker <= 0xd7; };
    qsizetype at = 2;
    for (;;) {
        if (at >= jpeg.size() || jpeg.byte(at) != 0xff)
            return false;
        while (at < jpeg.size() && jpeg.byte(at) == 0xff) // fill bytes
            ++at;
        if (at >= jpeg.size())
            return false;
        const std::uint8_t marker = jpeg.byte(at++);
        if (marker == 0xd9)
            return true;
        if (marker == 0x01 || isRestart(marker))
            continue;
        if (!jpeg.has(std::uint64_t(at), 2) || jpeg.number(std::uint64_t(at), 2) < 2 ||
            !jpeg.has(std::uint64_t(at), jpeg.number(std::uint64_t(at), 2)))
            return false;
        at += qsizetype(jpeg.number(std::uint64_t(at), 2));
        if (marker != 0xda)
            continue;
        for (;;) {
            const QByteArrayView rest = jpeg.slice(at, jpeg.size() - at);
            const void* found = std::memchr(rest.data(), 0xff, size_t(rest.size()));
            if (!found)
                return false;
            at += static_cast<const char*>(found) - rest.data();
            if (at + 1 >= jpeg.size())
                return false;
            const std::uint8_t next = jpeg.byte(at + 1);
            if (next != 0x00 && !isRestart(next))
                break; // the next marker
            at += 2;
        }
    }
}

// GIF: header and colour table, then extension and image blocks of sub-blocks. A file that ends
// between blocks after an image is whole even without its trailer byte, which some writers omit.
bool completeGif(const Bytes& gif) {
    const auto colourTable = [&gif](qsizetype flagsAt) {
        const std::uint8_t flags = gif.byte(flagsAt);
        return (flags & 0x80) ? qsizetype(3) << ((flags & 0x07) + 1) : 0;
    };
    const auto skipSubBlocks = [&gif](qsizetype& at) {
        while (at < gif.size()) {
            const std::uint8_t length = gif.byte(at++);
            if (length == 0)
                return true;
            at += length;
        }
        return false;
    };
    if (!gif.has(0, 13))
        return false;
    qsizetype at = 13 + colourTable(10);
    bool hasImage = false;
    while (at < gif.size()) {
        const std::uint8_t block = gif.byte(at++);
        if (block == 0x3b)
            return hasImage;
        if (block == 0x21) {
            if (++at > gif.size() || !skipSubBlocks(at))
                return false;
        } else if (block == 0x2c) {
            if (!gif.has(std::uint64_t(at), 10))
                return false;
            at += 9 + colourTable(at + 8) + 1; // descriptor, local colour table, LZW code size
            if (!skipSubBlocks(at))
                return false;
            hasImage = true;
        } else {
            return false;
        }
    }
    return hasImage && at == gif.size();
}

// WebP: a RIFF container whose header gives the length of the rest.
bool completeWebp(QByteArrayView webp) {
    const Bytes riff(webp, false);
    return riff.has(0, 12) && riff.has(8, riff.number(4, 4));
}

// TIFF, classic and BigTIFF: the chain of image directories, each with its entries, and the strips or
// tiles of image data each directory points to.
bool completeTiff(QByteArrayView data) {
    if (data.size() < 8 || (data.first(2) != "II" && data.first(2) != "MM"))
        return false;
    const Bytes tiff(data, data[0] == 'M');
    const std::uint64_t version = tiff.number(2, 2);
    const bool big = version == 43;
    const int offsetWidth = big ? 8 : 4;
    const int countWidth = big ? 8 : 2;
    const int entryWidth = big ? 20 : 12;
    const int inlineWidth = big ? 8 : 4;
    const auto typeWidth = [](std::uint64_t type) -> std::uint64_t {
        switch (type) {
        case 3:
        case 8:
            return 2;
        case 4:
        case 9:
        case 11:
        case 13:
            return 4;
        case 5:
        case 10:
        case 12:
        case 16:
        case 17:
        case 18:
            return 8;
        default:
            return 1;
        }
    };

    if ((version != 42 && !big) || !tiff.has(big ? 8 : 4, std::uint64_t(offsetWidth)))
        return false;
    QSet<std::uint64_t> visited;
    std::uint64_t directory = tiff.number(big ? 8 : 4, offsetWidth);
    if (directory == 0)
        return false;
    while (directory != 0) {
        if (visited.contains(directory) || !tiff.has(directory, std::uint64_t(countWidth)))
            return false;
        visited.insert(directory);
        const std::uint64_t count = tiff.number(directory, countWidth);
        const std::uint64_t entries = directory + std::uint64_t(countWidth);
        if (count > std::uint64_t(data.size()) / std::uint64_t(entryWidth) ||
            !tiff.has(entries, count * std::uint64_t(entryWidth) + std::uint64_t(offsetWidth)))
            return false;
        // Where the values of the data pointers are, their width and their number.
        struct Values {
            std::uint64_t at = 0, width = 0, count = 0;
        };
        Values pointers[2][2]; // [strips, tiles][offsets, byte counts]
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::uint64_t entry = entries + i * std::uint64_t(entryWidth);
            const std::uint64_t tag = tiff.number(entry, 2);
            const std::uint64_t width = typeWidth(tiff.number(entry + 2, 2));
            const std::uint64_t values = tiff.number(entry + 4, big ? 8 : 4);
            const std::uint64_t field = entry + (big ? 12 : 8);
            if (values > std::uint64_t(data.size()))
                return false;
            const std::uint64_t at =
                values * width <= std::uint64_t(inlineWidth) ? field : tiff.number(field, offsetWidth);
            if (!tiff.has(at, values * width))
                return false;
            const int kind = tag == 273 || tag == 279 ? 0 : tag == 324 || tag == 325 ? 1 : -1;
            if (kind >= 0)
                pointers[kind][tag == 279 || tag == 325] = {at, width, values};
        }
        // libtiff estimates missing byte counts itself: only the pairs the file gives are checked.
        for (const auto& [offsets, lengths] : pointers) {
            for (std::uint64_t i = 0; i < std::min(offsets.count, lengths.count); ++i) {
                const std::uint64_t start = tiff.number(offsets.at + i * offsets.width, int(offsets.width));
                const std::uint64_t length = tiff.number(lengths.at + i * lengths.width, int(lengths.width));
                if (!tiff.has(start, length))
                    return false;
            }
        }
        directory = tiff.number(entries + count * std::uint64_t(entryWidth), offsetWidth);
    }
    return true;
}

} // namespace

bool isComplete(QByteArrayView data, QByteArrayView format) {
    if (format == "png")
        return completePng(Bytes(data, true));
    if (format == "jpeg")
        return completeJpeg(Bytes(data, true));
    if (format == "gif")
        return completeGif(Bytes(data, false));
    if (format == "webp")
        return completeWebp(data);
    if (format == "tiff")
        return completeTiff(data);
    return true;
}

} // namespace ImageCompleteness
