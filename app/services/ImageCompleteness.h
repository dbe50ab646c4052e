#pragma once

#include <QByteArrayView>

/// Whether the bytes of an image are all there: the structure of the file is walked from its header
/// to its end marker, without decoding a pixel. Decoders make do with a cut file (a JPEG cut in half
/// decodes to its upper half on grey), so the media store would otherwise keep a broken image, and
/// the PNG and TIFF libraries print their complaints about it to the terminal.
namespace ImageCompleteness {

/// True when `data` of the format `format` (Qt's name: "png", "jpeg", "gif", "tiff", "webp") is a
/// whole file: every part it announces lies within the data, and so does its end marker where the
/// format has one. Bytes after the end are allowed. Formats not named above are not judged here.
bool isComplete(QByteArrayView data, QByteArrayView format);

} // namespace ImageCompleteness
