/*
 * Shows the model's selected deck and rebuilds it on each refresh. The constructor builds every
 * widget once and ends by calling refresh. refresh caches the deck, fills the header, counts and
 * review button, and chooses between the note list, the no-match state and the no-notes state with
 * its create button. Menu actions and the review button act on that cached deck and do nothing
 * without one. emptyState reports whichever empty state refresh left showing.
 */
#include "app/ui/DeckPage.h"

#include "app/services/AppModel.h"
#include "app/ui/DeckIcon.h"
#include "app/ui/EmptyState.h"
#include "app/ui/Fonts.h"
#include "app/ui/IconButton.h"
#include "app/ui/LibraryFigures.h"
#include "app/ui/NoteList.h"
#include "app/ui/QuendaButton.h"
#include "app/ui/ThemedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>

DeckPage::DeckPage(AppModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_content = new QWidget(this);
    outer->addWidget(m_content);
    // The stretch keeps the content at its natural height at the top, instead of spreading it over
    // the page.
    outer->addStretch(1);

    auto* layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(36, 30, 36, 40);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addSpacing(26);

    auto* countsRow = new QHBoxLayout;
    m_counts = new ThemedLabel(ThemedLabel::Tone::muted, Fonts::system(13, QFont::Medium), {}, m_content);
    countsRow->addWidget(m_counts, 1);
    m_review = new QuendaButton(QuendaButton::Style::primary, {}, m_content);
    m_review->setSymbol(QStringLiteral("play.fill"));
    // m_deck is read at click time, so the button acts on the deck from the last refresh and emits
    // nothing when there is none.
    connect(m_review, &QuendaButton::clicked, this, [this] {
        if (m_deck)
            emit reviewRequested(m_deck->id);
    });
    countsRow->addWidget(m_review);
    layout->addLayout(countsRow);
    layout->addSpacing(18);

    m_notes = new NoteList(m_content);
    layout->addWidget(m_notes);
    m_noMatch = new EmptyState(QStringLiteral("magnifyingglass"), QStringLiteral("Nessuna carta trovata"),
                               QStringLiteral("Prova un’altra parola o un tag."), m_content);
    layout->addWidget(m_noMatch);
    m_noNotes = new EmptyState(QStringLiteral("rectangle.badge.plus"), QStringLiteral("Dai forma alla prima idea"),
                               QStringLiteral("Scrivi una domanda e la sua risposta.\nBasta questo per cominciare."),
                               m_content);
    layout->addWidget(m_noNotes);
    m_createCard = new QuendaButton(QuendaButton::Style::primary, QStringLiteral("Crea una carta"), m_content);
    m_createCard->setSymbol(QStringLiteral("plus"));
    connect(m_createCard, &QuendaButton::clicked, this, &DeckPage::newCardRequested);
    layout->addWidget(m_createCard, 0, Qt::AlignHCenter);
    buildMenu();
    refresh();
}

QWidget* DeckPage::buildHeader() {
    auto* header = new QWidget(m_content);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    // Starts from an empty Deck; refresh gives it the real symbol and colour.
    m_icon = new DeckIcon(Deck{}, 64, header);
    layout->addWidget(m_icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    m_name = new ThemedLabel(ThemedLabel::Tone::ink, Fonts::display(30), {}, header);
    m_name->setWordWrap(true);
    m_subtitle = new ThemedLabel(ThemedLabel::Tone::muted, Fonts::system(15), {}, header);
    m_subtitle->setWordWrap(true);
    texts->addWidget(m_name);
    texts->addWidget(m_subtitle);
    layout->addLayout(texts, 1);
    m_menuButton = new IconButton(QStringLiteral("ellipsis"), QStringLiteral("Altre azioni del mazzo"), 34, header);
    layout->addWidget(m_menuButton, 0, Qt::AlignTop);
    return header;
}

void DeckPage::buildMenu() {
    m_menu = new QMenu(this);
    connect(m_menu->addAction(QStringLiteral("Modifica mazzo")), &QAction::triggered, this, [this] {
        if (m_deck)
            emit editDeckRequested(*m_deck);
    });
    connect(m_menu->addAction(QStringLiteral("Condividi file Quenda…")), &QAction::triggered, this, [this] {
        if (m_deck)
            m_model.exportDeck(*m_deck);
    });
    connect(m_menu->addAction(QStringLiteral("Esporta CSV…")), &QAction::triggered, this, [this] {
        if (m_deck)
            m_model.exportCSV(*m_deck);
    });
    m_menu->addSeparator();
    connect(m_menu->addAction(QStringLiteral("Elimina mazzo…")), &QAction::triggered, this, [this] {
        if (m_deck)
            emit deleteDeckRequested(*m_deck);
    });
    connect(m_menuButton, &IconButton::clicked, this,
            [this] { m_menu->popup(m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height() + 4))); });
}

void DeckPage::refresh() {
    m_deck = m_model.selectedDeck();
    // Hiding m_content blanks the whole page when nothing is selected. The notes are also cleared
    // so the list holds no rows.
    m_content->setVisible(m_deck.has_value());
    if (!m_deck) {
        m_notes->setNotes({}, {});
        return;
    }
    const LibrarySnapshot& library = m_model.library();
    m_icon->setDeck(*m_deck);
    m_name->setText(m_deck->name);
    m_subtitle->setText(m_deck->subtitle.isEmpty() ? QStringLiteral("Uno spazio per le tue idee.") : m_deck->subtitle);

    // QHash::value returns zero for a deck missing from the counts, for instance one with no
    // notes.
    const qsizetype notes = LibraryFigures::noteCounts(library).value(m_deck->id);
    const qsizetype cards = LibraryFigures::cardCounts(library).value(m_deck->id);
    // For example, 3 notes and 5 cards give "3", contentWord(3), "·", "5", cardWord(5).
    m_counts->setText(QStringLiteral("%1 %2 · %3 %4")
                          .arg(notes)
                          .arg(LibraryFigures::contentWord(notes))
                          .arg(cards)
                          .arg(LibraryFigures::cardWord(cards)));
    const qsizetype ready = m_model.queue(m_deck->id).size();
    m_review->setText(QStringLiteral("Ripassa %1 %2").arg(ready).arg(LibraryFigures::cardWord(ready)));
    // The accessible name follows the text because it is set explicitly and would otherwise keep
    // an old count.
    m_review->setAccessibleName(m_review->text());
    m_review->setVisible(ready >= 1);

    const QList<Note> shown = m_model.notes(m_deck->id);
    m_notes->setNotes(shown, LibraryFigures::pausedNoteIDs(library));
    const bool searching = !m_model.search().isEmpty();
    m_notes->setVisible(!shown.isEmpty());
    // Exactly one outcome shows: the notes, the no-match state while searching, or the no-notes
    // state with its create button otherwise.
    m_noMatch->setVisible(shown.isEmpty() && searching);
    m_noNotes->setVisible(shown.isEmpty() && !searching);
    m_createCard->setVisible(shown.isEmpty() && !searching);
}

QString DeckPage::name() const {
    return m_name->text();
}

QString DeckPage::subtitle() const {
    return m_subtitle->text();
}

QString DeckPage::countsText() const {
    return m_counts->text();
}

EmptyState* DeckPage::emptyState() const {
    // isHidden is used instead of isVisible, so the answer follows refresh's choices even while
    // the page is not on screen.
    if (!m_noMatch->isHidden())
        return m_noMatch;
    if (!m_noNotes->isHidden())
        return m_noNotes;
    return nullptr;
}
