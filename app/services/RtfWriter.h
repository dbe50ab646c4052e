#pragma once

#include "core/RichTextDocument.h"

#include <QByteArray>
#include <QString>

/// Writes a document as RTF for other applications: paragraphs with their alignment, bold, italic,
/// underline, the text styles as font sizes, links as HYPERLINK fields, every character beyond ASCII as a
/// Unicode escape, and PNG and JPEG images embedded with their bytes (other images as "[Immagine]",
/// formulas as their source between "\(" and "\)"). Any thread.
namespace RtfWriter {

/// The RTF of `document`; images are read from `mediaDirectory`.
QByteArray write(const RichTextDocument& document, const QString& mediaDirectory);

} // namespace RtfWriter
