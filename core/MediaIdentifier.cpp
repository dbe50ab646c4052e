/*
 * Checks and builds image identifiers made of a 64-character lowercase hexadecimal SHA-256 digest,
 * a dot and an image extension. digest produces the hexadecimal part from a file's bytes,
 * canonicalExtension settles an extension on the one spelling kept, and isValid checks the whole
 * shape against a fixed list of lowercase extensions.
 */
#include "core/MediaIdentifier.h"

#include <QCryptographicHash>

namespace MediaIdentifier {

namespace {

bool isLowerHex(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
}

} // namespace

bool isValid(QStringView text) {
    // 66 is the shortest possible length: 64 digits, the dot and at least one extension character.
    if (text.size() < 66 || text[64] != u'.')
        return false;
    for (int i = 0; i < 64; ++i)
        if (!isLowerHex(text[i]))
            return false;
    static const char16_t* const extensions[] = {u"png",  u"jpg",  u"jpeg", u"gif", u"heic",
                                                 u"heif", u"tiff", u"tif",  u"webp"};
    const QStringView ext = text.mid(65);
    for (const char16_t* candidate : extensions)
        if (ext == QStringView(candidate))
            return true;
    return false;
}

// Case is folded first, so "JPEG" and "jpg" both give "jpg" and "TIF" gives "tiff".
std::optional<QString> canonicalExtension(QStringView extension) {
    const QString lower = extension.toString().toLower();
    if (lower == u"png" || lower == u"gif" || lower == u"heic" || lower == u"heif" || lower == u"webp")
        return lower;
    if (lower == u"jpg" || lower == u"jpeg")
        return QStringLiteral("jpg");
    if (lower == u"tif" || lower == u"tiff")
        return QStringLiteral("tiff");
    return std::nullopt;
}

QString digest(QByteArrayView bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Takes the text after the last dot, so "a.b.png" gives "png"; without a dot the view is empty.
QStringView extension(QStringView identifier) {
    const qsizetype dot = identifier.lastIndexOf(u'.');
    return dot < 0 ? QStringView() : identifier.mid(dot + 1);
}

} // namespace MediaIdentifier
