#include "app/ui/CardContentView.h"

#include "app/services/QuendaTextAttachment.h"
#include "app/services/RichTextCodec.h"
#include "app/ui/QuendaTheme.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QEvent>
#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

namespace {

constexpr qreal kDefaultWidth = 420;

// The codec gives links the text colour; on a card they stand out in the accent colour.
void colourLinks(QTextDocument& document, const QColor& accent) {
    QTextCharFormat link;
    link.setForeground(accent);
    link.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isAnchor())
                continue;
            QTextCursor cursor(&document);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.mergeCharFormat(link);
        }
}

} // namespace

CardContentView::CardContentView(QWidget* parent, DesktopServices& desktop) : QTextBrowser(parent), m_desktop(desktop) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setViewportMargins(0, 0, 0, 0);
    viewport()->setAutoFillBackground(false);
    QPalette transparent = palette();
    transparent.setBrush(QPalette::Base, Qt::transparent);
    setPalette(transparent);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    // A click gives the keyboard to the text, for copying; the review keys still reach the screen, as
    // read-only text takes none of them.
    setFocusPolicy(Qt::ClickFocus);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    document()->setDocumentMargin(0);
    // Grows vertically with its text and gives way easily to the width of its place.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(QStringLiteral("Contenuto della carta"));
    connect(this, &QTextBrowser::anchorClicked, this, &CardContentView::openLink);
}

void CardContentView::setContent(const std::optional<RichTextDocument>& document, const QString& fallback,
                                 const QString& mediaDirectory, double baseFontSize) {
    display(document ? *document : RichTextCodec::legacyDocument(fallback), mediaDirectory, baseFontSize);
}

void CardContentView::display(const RichTextDocument& document, const QString& mediaDirectory, double baseFontSize) {
    const bool dark = QuendaTheme::scheme(palette()) == QuendaTheme::Scheme::dark;
    if (!m_needsContentUpdate && document == m_content && mediaDirectory == m_directory && baseFontSize == m_fontSize &&
        dark == m_dark)
        return;
    m_content = document;
    m_directory = mediaDirectory;
    m_fontSize = baseFontSize;
    m_dark = dark;
    m_needsContentUpdate = true;
    renderAt(std::max(1, viewport()->width()));
    updateGeometry();
}

void CardContentView::renderAt(qreal width) {
    width = std::max<qreal>(width, 1);
    if (!m_needsContentUpdate && std::abs(width - m_renderedWidth) <= 0.5)
        return;
    m_renderedWidth = width;
    m_needsContentUpdate = false;
    const QuendaTheme::Scheme scheme = m_dark ? QuendaTheme::Scheme::dark : QuendaTheme::Scheme::light;
    const RichTextRendering rendering{.mediaDirectory = m_directory,
                                      .baseFontSize = m_fontSize,
                                      .maximumImageWidth = width,
                                      .textColor = QuendaTheme::ink(scheme),
                                      .secondaryTextColor = QuendaTheme::muted(scheme)};
    std::unique_ptr<QTextDocument> styled = RichTextCodec::attributed(m_content, rendering);
    colourLinks(*styled, QuendaTheme::accent(scheme));
    styled->setUndoRedoEnabled(false);
    styled->setDocumentMargin(0);
    styled->setTextWidth(width);
    styled->setParent(this);
    // The first document belongs to the text control, which drops it when it is replaced. Ours goes once
    // control is back in the event loop: this may run while Qt walks the view's children (showing, laying
    // out).
    QTextDocument* previous = document()->parent() == this ? document() : nullptr;
    setDocument(styled.release());
    registerAttachments(*document());
    if (previous)
        previous->deleteLater();
    setAccessibleDescription(m_content.exportText());
}

qreal CardContentView::fittingHeight(qreal proposed) {
    const qreal width = std::isfinite(proposed) ? std::max<qreal>(proposed, 1) : kDefaultWidth;
    renderAt(width);
    QTextDocument* text = document();
    text->setTextWidth(width);
    const QAbstractTextDocumentLayout* layout = text->documentLayout();
    if (!layout)
        return 1.5 * m_fontSize;
    return std::max(std::ceil(layout->documentSize().height()) + 2, 1.4 * m_fontSize);
}

int CardContentView::heightForWidth(int width) const {
    // Measuring converts at the width asked for, as the view will then be shown at it.
    return int(std::ceil(const_cast<CardContentView*>(this)->fittingHeight(width)));
}

QSize CardContentView::sizeHint() const {
    return QSize(0, heightForWidth(width() > 0 ? width() : int(kDefaultWidth)));
}

QSize CardContentView::minimumSizeHint() const {
    return QSize(0, 0);
}

void CardContentView::changeEvent(QEvent* event) {
    QTextBrowser::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        display(m_content, m_directory, m_fontSize);
}

void CardContentView::resizeEvent(QResizeEvent* event) {
    renderAt(std::max(1, viewport()->width()));
    QTextBrowser::resizeEvent(event);
}

void CardContentView::openLink(const QUrl& url) {
    if (const std::optional<QUrl> safe = RichTextCodec::safeLink(url.toString(QUrl::FullyEncoded)))
        m_desktop.openUrl(*safe);
}

void CardContentView::contextMenuEvent(QContextMenuEvent* event) {
    // Qt's own menu would speak English; a read-only card only needs these two.
    QMenu menu(this);
    QAction* copyAction = menu.addAction(QStringLiteral("Copia"), this, &QTextEdit::copy);
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(textCursor().hasSelection());
    menu.addAction(QStringLiteral("Seleziona tutto"), this, &QTextEdit::selectAll)
        ->setShortcut(QKeySequence::SelectAll);
    menu.exec(event->globalPos());
}
