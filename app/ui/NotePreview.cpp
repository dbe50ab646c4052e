/*
 * Renders a draft note for the editor's preview: the older attached image, then the chosen side as
 * CardFactory presents the draft's first card. `display` rebuilds everything from the draft on
 * each call and keeps no state between calls.
 */
#include "app/ui/NotePreview.h"

#include "app/ui/CardContentView.h"
#include "app/ui/Fonts.h"
#include "app/ui/LegacyImage.h"
#include "app/ui/ThemedLabel.h"
#include "core/CardFactory.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr QSize kLargestImage(560, 160);
constexpr double kFontSize = 22;

} // namespace

NotePreview::NotePreview(QWidget* parent)
    : QWidget(parent), m_image(new QLabel(this)), m_content(new CardContentView(this)),
      m_empty(new ThemedLabel(ThemedLabel::Tone::muted, Fonts::system(15), QStringLiteral("Il contenuto apparirà qui."),
                              this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 13, 14, 13);
    layout->setSpacing(16);
    layout->addWidget(m_image, 0, Qt::AlignLeft);
    layout->addWidget(m_content);
    layout->addWidget(m_empty);
    layout->addStretch(1);
    m_image->setAccessibleName(QStringLiteral("Immagine allegata"));
    m_image->hide();
}

void NotePreview::display(const Note& draft, EditorSide side, const QString& mediaDirectory, Instant now) {
    // Without an image id the label gets no path. Otherwise it gets the file under mediaDirectory,
    // bounded by kLargestImage.
    LegacyImage::show(m_image,
                      draft.imageID ? std::optional(LegacyImage::path(mediaDirectory, *draft.imageID)) : std::nullopt,
                      kLargestImage);
    const bool front = side == EditorSide::front;
    std::optional<RichTextDocument> document;
    QString text;
    QList<Flashcard> cards;
    try {
        // Any std::exception from CardFactory leaves `cards` empty, so the raw side of the draft
        // is shown below.
        cards = CardFactory::cards(draft, {}, now);
    } catch (const std::exception&) {
        // A draft that makes no card yet shows the side as it is written.
    }
    if (!cards.isEmpty()) {
        const CardPresentation shown = CardFactory::presentation(draft, cards.constFirst());
        // Only the first card is previewed, so a draft that makes several cards shows just one.
        document = front ? shown.questionDocument : shown.answerDocument;
        text = front ? shown.question : shown.answer;
    } else {
        document = front ? draft.frontDocument : draft.backDocument;
        text = front ? draft.front : draft.back;
    }
    // The side counts as empty only when both the plain text and the document's source text are
    // empty, or there is no document.
    const bool empty = text.isEmpty() && (!document || document->sourceText().isEmpty());
    // Exactly one of the muted line and the content view is visible.
    m_empty->setVisible(empty);
    m_content->setVisible(!empty);
    if (!empty)
        m_content->setContent(document, text, mediaDirectory, kFontSize);
}
