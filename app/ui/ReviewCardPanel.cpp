/*
 * Builds the card shown during review: a framed surface with the deck eyebrow and session count
 * over a scrolling side (label, image, content, hint, tags), then either the reveal controls or
 * the four rating buttons, then an undo footer. display() is the only way content changes. It
 * fills every part from a ReviewCardContent, shows one of the two control blocks, and plays
 * ReviewTransition entrances when the card or side differs from the one remembered in m_shownCard
 * and m_shownRevealed. The buttons only emit revealRequested, rated or undoRequested, and the
 * owner calls display() again. The scroll bar's style sheet is rebuilt on palette changes so its
 * colours follow the theme.
 */
#include "app/ui/ReviewCardPanel.h"

#include "app/ui/CardContentView.h"
#include "app/ui/Eyebrow.h"
#include "app/ui/Fonts.h"
#include "app/ui/LegacyImage.h"
#include "app/ui/QuendaButton.h"
#include "app/ui/QuendaTheme.h"
#include "app/ui/ReviewButton.h"
#include "app/ui/ReviewTransition.h"
#include "app/ui/SurfaceFrame.h"
#include "app/ui/ThemedLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Point size passed to CardContentView for both the question and the answer.
constexpr double kCardFontSize = 27;
// Size bound handed to LegacyImage::show for the note's image.
constexpr QSize kLargestImage(560, 260);

// Gives the warning look to again, the emphasised look to good, and lets hard and easy fall
// through to plain. The switch has no default, so a compiler that warns on unhandled enumerators
// can flag a newly added rating here.
ReviewButton::Look lookOf(ReviewRating rating) {
    switch (rating) {
    case ReviewRating::again:
        return ReviewButton::Look::warning;
    case ReviewRating::good:
        return ReviewButton::Look::emphasised;
    case ReviewRating::hard:
    case ReviewRating::easy:
        break;
    }
    return ReviewButton::Look::plain;
}

// Every secondary text on the card is a muted ThemedLabel in the system font. The label is created
// without a parent and gets one when a layout places it.
ThemedLabel* mutedLabel(qreal pointSize, QFont::Weight weight) {
    return new ThemedLabel(ThemedLabel::Tone::muted, Fonts::system(pointSize, weight));
}

} // namespace

// The children are created here without parents; each is reparented under this widget when the
// layout holding it is installed.
ReviewCardPanel::ReviewCardPanel(QWidget* parent)
    : QWidget(parent), m_deck(new Eyebrow), m_counter(mutedLabel(12, QFont::Medium)),
      m_sideLabel(mutedLabel(12, QFont::DemiBold)), m_side(new QWidget), m_image(new QLabel),
      m_cardContent(new CardContentView), m_hint(mutedLabel(16, QFont::Normal)), m_tags(mutedLabel(13, QFont::Medium)),
      m_hiddenControls(new QWidget), m_ratingControls(new QWidget),
      m_undo(new QuendaButton(QuendaButton::Style::quiet, QStringLiteral("Annulla ultimo ripasso"))),
      m_scroll(new QScrollArea) {
    m_counter->setObjectName(QStringLiteral("reviewCounter"));
    // The count stays on one line next to the eyebrow rather than wrapping under it.
    m_counter->setWordWrap(false);
    m_sideLabel->setObjectName(QStringLiteral("reviewSideLabel"));
    m_hint->setObjectName(QStringLiteral("reviewHint"));
    m_tags->setObjectName(QStringLiteral("reviewTags"));
    m_undo->setObjectName(QStringLiteral("reviewUndo"));
    m_undo->setSymbol(QStringLiteral("arrow.uturn.backward"));
    // Hint and tags come from the note's own text, so plain text keeps characters such as < from
    // being read as rich-text markup.
    m_hint->setTextFormat(Qt::PlainText);
    m_tags->setTextFormat(Qt::PlainText);

    // The card: its deck and count, then the side shown, scrolling when it is long.
    auto* card = new SurfaceFrame(22);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(34, 26, 34, 26);
    cardLayout->setSpacing(14);
    auto* topLine = new QHBoxLayout;
    topLine->addWidget(m_deck);
    topLine->addStretch();
    topLine->addWidget(m_counter);
    cardLayout->addLayout(topLine);

    // m_side holds everything that changes with the card and side; it is the widget that scrolls
    // and the one display() makes rise.
    auto* sideLayout = new QVBoxLayout(m_side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->setSpacing(16);
    sideLayout->addWidget(m_sideLabel);
    sideLayout->addWidget(m_image, 0, Qt::AlignLeft);
    sideLayout->addWidget(m_cardContent);
    sideLayout->addWidget(m_hint);
    sideLayout->addWidget(m_tags);
    // The trailing stretch keeps a short side at the top of the scroll area instead of spreading
    // its items over the height.
    sideLayout->addStretch();
    auto* scroll = m_scroll;
    scroll->setWidget(m_side);
    // Resizable keeps m_side as wide as the viewport, so text wraps; with the horizontal bar off,
    // a long answer only scrolls vertically.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Neither background is filled, so the SurfaceFrame's colour shows through instead of a
    // window-coloured block inside the card.
    scroll->viewport()->setAutoFillBackground(false);
    m_side->setAutoFillBackground(false);
    cardLayout->addWidget(scroll, 1);
    // Styled once with the current palette; changeEvent restyles on later palette changes.
    styleScrollBar();

    // Before the answer: one button and a word of advice.
    auto* reveal =
        new ReviewButton(ReviewButton::Look::emphasised, QStringLiteral("Mostra risposta"), QStringLiteral("spazio"));
    reveal->setObjectName(QStringLiteral("reviewReveal"));
    // A fixed policy with a 260-pixel minimum keeps the reveal button from stretching to the
    // card's width.
    reveal->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    reveal->setMinimumWidth(260);
    auto* advice = mutedLabel(13, QFont::Normal);
    advice->setText(QStringLiteral("Pensa alla risposta prima di scoprirla."));
    advice->setAlignment(Qt::AlignCenter);
    auto* hiddenLayout = new QVBoxLayout(m_hiddenControls);
    hiddenLayout->setContentsMargins(0, 0, 0, 0);
    hiddenLayout->setSpacing(10);
    hiddenLayout->addWidget(reveal, 0, Qt::AlignHCenter);
    hiddenLayout->addWidget(advice);
    // The click is forwarded as revealRequested; the panel changes nothing itself until display()
    // is called.
    connect(reveal, &QAbstractButton::clicked, this, &ReviewCardPanel::revealRequested);

    // After it: how did it go, and the four ratings side by side.
    auto* question =
        new ThemedLabel(ThemedLabel::Tone::ink, Fonts::system(14, QFont::DemiBold), QStringLiteral("Com’è andata?"));
    question->setAlignment(Qt::AlignCenter);
    auto* ratingRow = new QHBoxLayout;
    ratingRow->setSpacing(10);
    // Index i picks the rating from kAllReviewRatings, fixes its slot in m_ratings and its key
    // text: the first rating shows "1", the fourth "4". display() reads intervals in this same
    // order.
    for (size_t i = 0; i < kAllReviewRatings.size(); ++i) {
        const ReviewRating rating = kAllReviewRatings[i];
        auto* button = new ReviewButton(lookOf(rating), title(rating), QString::number(i + 1));
        button->setObjectName(QStringLiteral("reviewRating%1").arg(i + 1));
        button->setToolTip(explanation(rating));
        // The rating is captured by value, so each button reports its own rating.
        connect(button, &QAbstractButton::clicked, this, [this, rating] { emit rated(rating); });
        ratingRow->addWidget(button);
        m_ratings[i] = button;
    }
    auto* ratingLayout = new QVBoxLayout(m_ratingControls);
    ratingLayout->setContentsMargins(0, 0, 0, 0);
    ratingLayout->setSpacing(10);
    ratingLayout->addWidget(question);
    ratingLayout->addLayout(ratingRow);

    auto* footer = new QHBoxLayout;
    auto* saved = mutedLabel(12, QFont::Normal);
    saved->setText(QStringLiteral("I progressi si salvano automaticamente"));
    saved->setWordWrap(false);
    footer->addWidget(m_undo);
    footer->addStretch();
    footer->addWidget(saved);
    connect(m_undo, &QAbstractButton::clicked, this, &ReviewCardPanel::undoRequested);

    // The card takes stretch 1 and absorbs any extra height; after display() only one of the two
    // control blocks is visible.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    layout->addWidget(card, 1);
    layout->addWidget(m_hiddenControls);
    layout->addWidget(m_ratingControls);
    layout->addLayout(footer);
}

void ReviewCardPanel::display(const ReviewCardContent& content, bool animated) {
    // A new card or a change of side counts as entering; a repeated call for the same card and
    // side, such as after a working-state change, updates texts and buttons without replaying the
    // entrance. The first call always enters, since m_shownCard starts empty.
    const bool entering = m_shownCard != content.cardID || m_shownRevealed != content.revealed;
    m_shownCard = content.cardID;
    m_shownRevealed = content.revealed;

    m_deck->setEyebrowText(content.deckName);
    // The ending agrees with the count: 1 gives "1 completata", while 0 or 3 give "completate".
    m_counter->setText(QStringLiteral("%1 completa%2")
                           .arg(content.completed)
                           .arg(content.completed == 1 ? QStringLiteral("ta") : QStringLiteral("te")));
    m_sideLabel->setText(content.revealed ? QStringLiteral("Risposta") : QStringLiteral("Prova a ricordare"));
    showImage(content.imagePath);
    const CardPresentation& card = content.presentation;
    if (content.revealed)
        m_cardContent->setContent(card.answerDocument, card.answer, content.mediaDirectory, kCardFontSize);
    else
        m_cardContent->setContent(card.questionDocument, card.question, content.mediaDirectory, kCardFontSize);
    // The hint is shown only on the question side and only when present and non-empty; otherwise
    // the label is hidden so it leaves no gap.
    const bool showsHint = !content.revealed && card.hint && !card.hint->isEmpty();
    m_hint->setText(showsHint ? *card.hint : QString());
    m_hint->setVisible(showsHint);
    // Each tag gets a leading #, joined by two spaces: tags a and b read "#a  #b". With no tags
    // the label is hidden.
    QStringList tags;
    for (const QString& tag : content.tags)
        tags.append(QLatin1Char('#') + tag);
    m_tags->setText(tags.join(QStringLiteral("  ")));
    m_tags->setVisible(!tags.isEmpty());

    m_hiddenControls->setVisible(!content.revealed);
    m_ratingControls->setVisible(content.revealed);
    // The buttons are updated on both sides so their texts are current when the rating controls
    // appear. The caller fills intervals only once the card is revealed; before that they are
    // empty strings.
    for (size_t i = 0; i < m_ratings.size(); ++i) {
        ReviewButton* button = m_ratings[i];
        const ReviewRating rating = kAllReviewRatings[i];
        const QString& interval = content.intervals[i];
        button->setDetail(interval);
        // Without a next date the label says nothing after "Prossimo ripasso ".
        const QString spoken = interval == QStringLiteral("\u2014") ? QString() : interval;
        button->setAccessibleName(
            QStringLiteral("%1. %2. Prossimo ripasso %3").arg(title(rating), explanation(rating), spoken));
        // While the model is working every rating and the undo button are disabled, so no second
        // request can start before the first ends.
        button->setEnabled(!content.working);
    }
    m_undo->setEnabled(content.canUndo && !content.working);

    // The side rises over the surface colour while the control block below the card fades in from
    // the background colour; with animated false nothing moves.
    if (entering && animated) {
        ReviewTransition::enter(m_side, ReviewTransition::Ground::surface, true);
        ReviewTransition::enter(content.revealed ? m_ratingControls : m_hiddenControls,
                                ReviewTransition::Ground::background);
    }
}

void ReviewCardPanel::showImage(const std::optional<QString>& path) {
    // An unchanged path, including both absent, skips the call to LegacyImage::show on a refresh
    // for the same note.
    if (path == m_imagePath)
        return;
    m_imagePath = path;
    LegacyImage::show(m_image, path, kLargestImage);
}

// The scroll bar's colours are baked into its style sheet, so a palette change requires writing
// the sheet again.
void ReviewCardPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        styleScrollBar();
}

// A thin handle in the line colour, without arrows or track, for a long answer.
void ReviewCardPanel::styleScrollBar() {
    // The colours are read from the current palette and written into the sheet as literal names;
    // that is why this runs again on each palette change.
    const QuendaTheme::Scheme scheme = QuendaTheme::scheme(palette());
    m_scroll->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }"
                       "QScrollBar::handle:vertical { background: %1; border-radius: 4px; min-height: 32px; }"
                       "QScrollBar::handle:vertical:hover { background: %2; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(QuendaTheme::line(scheme).name(), QuendaTheme::muted(scheme).name()));
}
