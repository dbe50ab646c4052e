#pragma once

#include "core/RichTextDocument.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QClipboard;
class QMimeData;
class RichEditorSession;

/// How an editor stores pasted images. Each gives the new image identifier or throws the refusal
/// (QuendaError, PlatformError) whose message the editor reports.
struct ImageImporters {
    /// Image bytes, with the file extension the clipboard suggests (a hint only).
    std::function<QString(const QByteArray& data, const std::optional<QString>& preferredExtension)> data;
    /// An image file.
    std::function<QString(const QUrl& file)> file;
};

/// Copy, cut and paste of a rich text editor. All of it runs on the user-interface thread; image imports
/// run synchronously. Every failure of a paste reaches the session's `onError`, and nothing is inserted.
namespace RichClipboard {

/// The clipboard type that carries a document as JSON.
inline const QString kDocumentType = QStringLiteral("app.quenda.rich-text");
/// The largest clipboard data of each kind that is read: larger data is passed over for the next kind
/// (documents, RTF and HTML) or refused (plain text).
inline constexpr qsizetype kMaximumDocumentBytes = 2097152;
inline constexpr qsizetype kMaximumRichTextBytes = 20971520;
inline constexpr qsizetype kMaximumPlainTextBytes = 1048576;

/// The representations of copied content, in this order: the document's `exportText` as plain text, the
/// document's JSON under `kDocumentType`, and RTF ("text/rtf"). A representation that cannot be encoded
/// is left out.
std::unique_ptr<QMimeData> mimeData(const RichTextDocument& document, const QString& mediaDirectory);

/// Puts the selection of the session's text view on `clipboard`; nothing without a selection.
void copy(RichEditorSession& session, QClipboard& clipboard);
/// Copies, then removes the selection ("Taglia").
void cut(RichEditorSession& session, QClipboard& clipboard);

/// Pastes the first representation of `data` that applies, in this order: a document of our own type
/// (its images must be in this library), image files, PNG or TIFF data, a formula, a link (linking the
/// selected words), RTF, HTML (remote images are never fetched), plain text up to 1 MiB ("Incolla").
void paste(RichEditorSession& session, const QMimeData& data, const ImageImporters& importers);
/// Pastes the plain text of `data`, up to 1 MiB, in the typing attributes ("Incolla testo").
void pastePlainText(RichEditorSession& session, const QMimeData& data);

/// The formula a pasted text stands for: the text between \( \), \[ \], $$ $$ or $ $ (the first pair
/// that encloses something), or the whole text when it begins with a backslash and typesets.
std::optional<QString> pastedFormula(const QString& text);

} // namespace RichClipboard
