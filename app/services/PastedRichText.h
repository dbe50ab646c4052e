#pragma once

#include "app/services/RichClipboard.h"
#include "core/RichTextDocument.h"

#include <QByteArray>
#include <QString>

/// Documents made from the rich text other applications put on the clipboard, with their embedded
/// pictures stored through the editor's image import. A picture that cannot be stored, and any object
/// that is not one of ours, becomes "[Immagine non importata]"; links other than safe ones are dropped.
/// The results are not validated yet.
namespace PastedRichText {

/// The document of RTF data. Throws PlatformError when the data cannot be read.
RichTextDocument fromRtf(const QByteArray& rtf, const ImageImporters& importers);

/// The document of HTML through Qt's HTML import. Nothing is ever loaded from elsewhere: pictures
/// count only when their bytes are inside the HTML (data: addresses).
RichTextDocument fromHtml(const QString& html, const ImageImporters& importers);

} // namespace PastedRichText
