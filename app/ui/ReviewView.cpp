/*
 * Runs one review session over the model's queue, for one deck or across all decks when deckID is
 * empty. The view keeps the session state itself (current card ID, revealed side, ratings
 * completed, initial queue size, undo availability), and refresh() turns that state plus the
 * model's library into either a card panel display or a completion panel display, switching the
 * stacked layout between them. Buttons and keyboard shortcuts both land in reveal, grade and undo,
 * which check the same guards. grade and undo wait for the model's asynchronous result before
 * changing state and refreshing.
 */
#include "app/ui/ReviewView.h"

#include "app/services/AppModel.h"
#include "app/services/StudyTexts.h"
#include "app/ui/Fonts.h"
#include "app/ui/Icons.h"
#include "app/ui/LegacyImage.h"
#include "app/ui/QuendaButton.h"
#include "app/ui/QuendaTheme.h"
#include "app/ui/ReviewCardPanel.h"
#include "app/ui/ReviewCompletionPanel.h"
#include "app/ui/ReviewProgressBar.h"
#include "app/ui/ReviewTransition.h"
#include "app/ui/StudyHelpView.h"
#include "app/ui/ThemedLabel.h"
#include "core/CardFactory.h"
#include "core/StudyScheduler.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QShortcut>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Upper bound on the width of the centred panel column.
constexpr int kPanelWidth = 820;
const QString kHelpSymbol = QStringLiteral("questionmark.circle");

// Linear search by id; returns nullptr when nothing matches, otherwise a pointer into the list
// that stays valid only while the list is unchanged.
template <typename Record> const Record* findByID(const QList<Record>& records, const Uuid& id) {
    const auto found = std::find_if(records.begin(), records.end(), [&](const Record& r) { return r.id == id; });
    return found == records.end() ? nullptr : &*found;
}

// The interval each rating would give `card` now, in the order of the ratings; em dashes when the
// scheduler refuses the card.
std::array<QString, 4> intervalTexts(const Flashcard& card, double retention, Instant now) {
    // Left empty when the scheduler throws, and each rating then gets the text
    // StudyTexts::intervalText gives for no date.
    std::map<ReviewRating, MemoryState> preview;
    try {
        preview = StudyScheduler(retention).preview(card, now);
    } catch (...) {
        // A card the scheduler refuses has no next dates; rating it shows the model's message.
    }
    std::array<QString, 4> texts;
    for (size_t i = 0; i < kAllReviewRatings.size(); ++i) {
        const auto state = preview.find(kAllReviewRatings[i]);
        texts[i] = StudyTexts::intervalText(
            state == preview.end() ? std::nullopt : std::optional<Instant>(state->second.due), now);
    }
    return texts;
}

} // namespace

ReviewView::ReviewView(AppModel& model, std::optional<Uuid> deckID, QWidget* parent)
    : QWidget(parent), m_model(model), m_deckID(deckID),
      m_title(new ThemedLabel(ThemedLabel::Tone::ink, Fonts::display(20))), m_progress(new ReviewProgressBar),
      m_panels(new QStackedLayout), m_cardPanel(new ReviewCardPanel), m_completionPanel(new ReviewCompletionPanel),
      m_help(new QToolButton) {
    // StrongFocus lets the view itself take keyboard focus by tab or click.
    setFocusPolicy(Qt::StrongFocus);
    m_title->setObjectName(QStringLiteral("reviewTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(false);
    m_progress->setObjectName(QStringLiteral("reviewProgress"));
    m_progress->setFixedHeight(4);

    auto* exit = new QuendaButton(QuendaButton::Style::quiet, QStringLiteral("Esci dal ripasso"));
    exit->setObjectName(QStringLiteral("reviewExit"));
    exit->setSymbol(QStringLiteral("arrow.left"));
    connect(exit, &QAbstractButton::clicked, this, &ReviewView::closeRequested);
    m_help->setObjectName(QStringLiteral("reviewHelp"));
    m_help->setToolTip(QStringLiteral("Come valutare una risposta"));
    m_help->setAccessibleName(QStringLiteral("Come valutare una risposta"));
    m_help->setAutoRaise(true);
    m_help->setCursor(Qt::PointingHandCursor);
    m_help->setIconSize(QSize(22, 22));
    connect(m_help, &QToolButton::clicked, this, &ReviewView::showHelp);
    tintHelpIcon();

    // The exit button and the help button balance each other so that the title sits in the middle.
    auto* header = new QHBoxLayout;
    header->addWidget(exit, 0, Qt::AlignLeft);
    header->addWidget(m_title, 1);
    auto* helpSlot = new QHBoxLayout;
    helpSlot->addStretch();
    helpSlot->addWidget(m_help);
    auto* helpBox = new QWidget;
    helpBox->setLayout(helpSlot);
    helpSlot->setContentsMargins(0, 0, 0, 0);
    // The width is fixed once, from the exit button's size hint at construction.
    helpBox->setFixedWidth(exit->sizeHint().width());
    header->addWidget(helpBox);

    auto* panels = new QWidget;
    panels->setMaximumWidth(kPanelWidth);
    panels->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    panels->setLayout(m_panels);
    // The card panel is added first, so it starts as the current widget; refresh() switches as
    // needed.
    m_panels->addWidget(m_cardPanel);
    m_panels->addWidget(m_completionPanel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 22, 32, 24);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addSpacing(18);
    layout->addWidget(m_progress);
    layout->addSpacing(26);
    auto* centred = new QHBoxLayout;
    centred->addStretch();
    // The outer stretches centre the panel column once it reaches kPanelWidth.
    centred->addWidget(panels, 100);
    centred->addStretch();
    layout->addLayout(centred, 1);

    connect(m_cardPanel, &ReviewCardPanel::revealRequested, this, &ReviewView::reveal);
    connect(m_cardPanel, &ReviewCardPanel::rated, this, &ReviewView::grade);
    connect(m_cardPanel, &ReviewCardPanel::undoRequested, this, &ReviewView::undo);
    connect(m_completionPanel, &ReviewCompletionPanel::undoRequested, this, &ReviewView::undo);
    connect(m_completionPanel, &ReviewCompletionPanel::closeRequested, this, &ReviewView::closeRequested);

    // The keys work anywhere in the window while the screen is shown.
    auto* space = new QShortcut(QKeySequence(Qt::Key_Space), this, this, &ReviewView::reveal);
    space->setAutoRepeat(false);
    // Keys 1 to 4 follow kAllReviewRatings order, matching the numbers shown on the rating
    // buttons; grade() ignores them until the answer is revealed.
    for (size_t i = 0; i < kAllReviewRatings.size(); ++i) {
        const ReviewRating rating = kAllReviewRatings[i];
        auto* key = new QShortcut(QKeySequence(Qt::Key_1 + int(i)), this, [this, rating] { grade(rating); });
        key->setAutoRepeat(false);
    }
    // Ctrl+Z acts only while the card panel is current; on the completion panel undo goes through
    // its button.
    auto* undoKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this, [this] {
        if (m_panels->currentWidget() == m_cardPanel)
            undo();
    });
    undoKey->setAutoRepeat(false);

    // Library and working-state changes redraw; a date change goes through tick, which can also
    // pick up cards that came due.
    connect(&m_model, &AppModel::libraryChanged, this, &ReviewView::refresh);
    connect(&m_model, &AppModel::isWorkingChanged, this, &ReviewView::refresh);
    connect(&m_model, &AppModel::currentDateChanged, this, &ReviewView::tick);

    // open() turns m_animated on only after its first refresh, so from then on displays and panel
    // switches animate.
    open();
}

void ReviewView::open() {
    const QList<Flashcard> queue = m_model.queue(m_deckID);
    // The queue size at opening is the progress bar's denominator.
    m_initialCount = queue.size();
    m_currentID = queue.isEmpty() ? std::nullopt : std::optional(queue.first().id);
    refresh();
    m_animated = true;
}

void ReviewView::tick() {
    // Only when no card is in hand and the model is idle does a newly due card become current. The
    // total then grows so the bar still reads completed over total: with 3 done, an initial count
    // of 3 and 2 newly due, the count becomes 5 and the bar drops from 1 to 0.6.
    if (!m_currentID && !m_model.isWorking()) {
        const QList<Flashcard> queue = m_model.queue(m_deckID);
        if (!queue.isEmpty()) {
            m_currentID = queue.first().id;
            m_revealed = false;
            m_initialCount = std::max(m_initialCount, m_completed + queue.size());
        }
    }
    refresh();
}

std::optional<Uuid> ReviewView::firstInQueue() const {
    const QList<Flashcard> queue = m_model.queue(m_deckID);
    return queue.isEmpty() ? std::nullopt : std::optional(queue.first().id);
}

const Flashcard* ReviewView::currentCard() const {
    // The card is looked up afresh each time, so a card no longer in the library yields nullptr
    // and refresh shows the completion panel.
    return m_currentID ? findByID(m_model.library().cards, *m_currentID) : nullptr;
}

void ReviewView::refresh() {
    const LibrarySnapshot& library = m_model.library();
    const Deck* reviewedDeck = m_deckID ? findByID(library.decks, *m_deckID) : nullptr;
    if (!m_deckID)
        m_title->setText(QStringLiteral("Ripasso di oggi"));
    else
        m_title->setText(reviewedDeck ? reviewedDeck->name : QStringLiteral("Ripasso"));
    // Completed over initial count, with the divisor at least 1 so an empty queue gives 0: 2 of 5
    // gives 0.4.
    m_progress->setFraction(double(m_completed) / double(std::max<qsizetype>(m_initialCount, 1)), m_animated);

    const Flashcard* card = currentCard();
    const Note* note = card ? findByID(library.notes, card->noteID) : nullptr;
    // The card panel needs both the card and its note; if either is missing the completion panel
    // is shown.
    QWidget* panel = card && note ? static_cast<QWidget*>(m_cardPanel) : m_completionPanel;
    if (card && note) {
        // In a deck session the eyebrow shows that deck; across decks it shows the card's own
        // deck, or "Il tuo ripasso" when none is found.
        const Deck* deck = m_deckID ? reviewedDeck : findByID(library.decks, card->deckID);
        ReviewCardContent content{.cardID = card->id,
                                  .deckName = deck ? deck->name : QStringLiteral("Il tuo ripasso"),
                                  .completed = m_completed,
                                  .presentation = CardFactory::presentation(*note, *card),
                                  .tags = note->tags,
                                  .mediaDirectory = m_model.mediaDirectory(),
                                  .revealed = m_revealed,
                                  .working = m_model.isWorking(),
                                  .canUndo = m_canUndo};
        if (note->imageID)
            content.imagePath = LegacyImage::path(m_model.mediaDirectory(), *note->imageID);
        // Intervals are computed only for the revealed side, where the rating buttons are visible.
        if (m_revealed)
            content.intervals = intervalTexts(*card, library.preferences.desiredRetention, m_model.clock().now());
        m_cardPanel->display(content, m_animated);
    } else {
        std::optional<Instant> nextDue;
        // The next review is the earliest due date after the current date among unsuspended cards
        // in this session's scope.
        for (const Flashcard& other : library.cards)
            if (!other.isSuspended && other.memory.due > m_model.currentDate() &&
                (!m_deckID || other.deckID == *m_deckID) && (!nextDue || other.memory.due < *nextDue))
                nextDue = other.memory.due;
        m_completionPanel->display(m_completed,
                                   nextDue ? std::optional(StudyTexts::relativeDate(*nextDue, m_model.currentDate(),
                                                                                    m_model.clock().timeZone()))
                                           : std::nullopt,
                                   m_canUndo, m_model.isWorking());
    }
    // Only a change of panel plays this entrance; a new card on the same panel relies on the card
    // panel's own transition.
    if (m_panels->currentWidget() != panel) {
        m_panels->setCurrentWidget(panel);
        if (m_animated)
            ReviewTransition::enter(panel, ReviewTransition::Ground::background);
    }
}

void ReviewView::reveal() {
    const Flashcard* card = currentCard();
    // Space does nothing without a card, once revealed, or while the completion panel is current.
    if (!card || m_revealed || m_panels->currentWidget() != m_cardPanel)
        return;
    m_revealed = true;
    refresh();
}

void ReviewView::grade(ReviewRating rating) {
    const Flashcard* card = currentCard();
    // Grading needs a revealed card and an idle model, so a second key press cannot send another
    // rating while the first is pending.
    if (!card || !m_revealed || m_model.isWorking() || m_panels->currentWidget() != m_cardPanel)
        return;
    // The model answers on this thread; the next card is taken from the queue as soon as it does.
    m_model.review(*card, rating).then(this, [this](bool recorded) {
        // A refused rating leaves the same card shown and revealed.
        if (!recorded)
            return;
        ++m_completed;
        m_canUndo = true;
        m_revealed = false;
        // The next card is read from the queue after the model has recorded the rating.
        m_currentID = firstInQueue();
        refresh();
    });
}

void ReviewView::undo() {
    // Only one step back is offered: a successful undo clears m_canUndo until the next rating.
    if (!m_canUndo || m_model.isWorking())
        return;
    m_model.undoReview().then(this, [this](const std::optional<ReviewEvent>& undone) {
        if (!undone)
            return;
        // The undone card becomes current again on its question side, and the count drops by one
        // but never below zero.
        m_currentID = undone->cardID;
        m_revealed = false;
        m_completed = std::max<qsizetype>(m_completed - 1, 0);
        m_canUndo = false;
        refresh();
    });
}

void ReviewView::showHelp() {
    auto* help = new StudyHelpView(this);
    // The dialog deletes itself when closed, so the view keeps no pointer to it.
    help->setAttribute(Qt::WA_DeleteOnClose);
    help->open();
}

void ReviewView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        tintHelpIcon();
}

void ReviewView::tintHelpIcon() {
    m_help->setIcon(Icons::icon(kHelpSymbol, QuendaTheme::muted(QuendaTheme::scheme(palette())), 22));
}

void ReviewView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Fills the whole view with the theme background, the same colour the background-ground
    // transitions fade from.
    painter.fillRect(rect(), QuendaTheme::background(QuendaTheme::scheme(palette())));
}
