#pragma once

#include "app/services/DesktopServices.h"
#include "core/RichTextDocument.h"

#include <QTextBrowser>

#include <optional>

/// One side of a card as the review screen shows it: a rich text document (or the plain text of an
/// older note, read as inline Markdown) at a base font size, read-only but selectable, with images and
/// formulas, on no background and without any inset. It takes the width it is given and is exactly as
/// high as its text at that width.
///
/// Converting a document into styled text decodes images and typesets formulas, so the view converts
/// only when what it shows changes (document, media folder, size, appearance) or its width changes by
/// more than half a point. Links are drawn in the theme's accent colour, underlined; a click opens a link
/// through `DesktopServices` only when `RichTextCodec::safeLink` accepts it.
///
/// Accessibility: the name "Contenuto della carta", the description the document's plain text. Its
/// context menu offers "Copia" and "Seleziona tutto".
class CardContentView : public QTextBrowser {
    Q_OBJECT

public:
    explicit CardContentView(QWidget* parent = nullptr, DesktopServices& desktop = DesktopServices::system());

    /// Shows `document`, or `fallback` as inline Markdown when there is none; images are found in
    /// `mediaDirectory`; body text is `baseFontSize` points.
    void setContent(const std::optional<RichTextDocument>& document, const QString& fallback,
                    const QString& mediaDirectory, double baseFontSize);
    /// The document shown.
    const RichTextDocument& content() const { return m_content; }

    /// The height the content needs at `width` points (420 when the width is not finite): the laid-out
    /// text rounded up plus 2 points, at least 1.4 times the font size. Converts at that width when
    /// needed.
    qreal fittingHeight(qreal width);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void display(const RichTextDocument& document, const QString& mediaDirectory, double baseFontSize);
    void renderAt(qreal width);
    void openLink(const QUrl& url);

    DesktopServices& m_desktop;
    RichTextDocument m_content;
    QString m_directory = QStringLiteral("/");
    double m_fontSize = 24;
    bool m_dark = false;
    qreal m_renderedWidth = 0;
    bool m_needsContentUpdate = true;
};
