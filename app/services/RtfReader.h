#pragma once

#include "core/RichTextDocument.h"

#include <QByteArray>
#include <QList>

/// One stretch of text read from RTF with its formatting, or one embedded picture.
struct RtfRun {
    /// Text, bold, italic, underline, the paragraph's alignment and the link of a HYPERLINK field (as
    /// written); a picture's text is one U+FFFC.
    RichTextRun run;
    /// The file bytes of an embedded PNG or JPEG picture; empty for text and for pictures of other kinds.
    QByteArray picture;
};

/// A small, strict reader of RTF, the rich text other applications put on the clipboard: paragraphs and
/// their alignment, bold, italic, underline, line breaks and tabs, Unicode and code-page escapes,
/// HYPERLINK fields, and PNG and JPEG pictures with their bytes. Font tables, colours, style sheets and
/// every other destination are skipped; other pictures stay as U+FFFC without bytes.
///
/// The input is untrusted: groups nest at most `kMaximumDepth` deep, and nothing read can grow beyond the
/// input's size. QtCore only; any thread.
namespace RtfReader {

inline constexpr int kMaximumDepth = 128;

/// The runs of `rtf` in reading order (paragraph ends are line feeds). Throws PlatformError with an
/// Italian description when the data is not RTF, its groups do not close, or they nest too deep.
QList<RtfRun> read(const QByteArray& rtf);

} // namespace RtfReader
