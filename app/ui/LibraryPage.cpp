/*
 * Builds the page header and three stacked content widgets, then lets refresh pick which one shows
 * from the model's deck list and search text. The constructor routes the new-deck button and the
 * grid's choice to the page's own signals and calls refresh once; nothing here listens to the
 * model, so later redraws happen only when refresh is called.
 */
#include "app/ui/LibraryPage.h"

#include "app/services/AppModel.h"
#include "app/ui/DeckGrid.h"
#include "app/ui/EmptyState.h"
#include "app/ui/Fonts.h"
#include "app/ui/LibraryFigures.h"
#include "app/ui/NoteList.h"
#include "app/ui/QuendaButton.h"
#include "app/ui/ThemedLabel.h"

#include <QHBoxLayout>
#include <QLabel>

LibraryPage::LibraryPage(AppModel& model, QWidget* parent)
    : QWidget(parent), m_model(model),
      m_newDeck(new QuendaButton(QuendaButton::Style::primary, QStringLiteral("Nuovo mazzo"), this)),
      m_empty(new EmptyState(QStringLiteral("square.stack"), QStringLiteral("Il primo mazzo è tutto da scrivere"),
                             QStringLiteral("Scegli un argomento che ti interessa e raccogli le tue prime idee."),
                             this)),
      m_grid(new DeckGrid(this)), m_notes(new NoteList(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(36, 30, 36, 40);
    layout->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setSpacing(20);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(8);
    texts->addWidget(
        new ThemedLabel(ThemedLabel::Tone::ink, Fonts::display(30), QStringLiteral("La tua libreria."), this));
    texts->addWidget(new ThemedLabel(ThemedLabel::Tone::muted, Fonts::system(15),
                                     QStringLiteral("Ogni mazzo, un mondo da ricordare."), this));
    top->addLayout(texts, 1);
    m_newDeck->setSymbol(QStringLiteral("plus"));
    connect(m_newDeck, &QuendaButton::clicked, this, &LibraryPage::newDeckRequested);
    top->addWidget(m_newDeck, 0, Qt::AlignBottom);
    layout->addLayout(top);
    layout->addSpacing(28);

    layout->addWidget(m_empty);
    layout->addWidget(m_grid);
    layout->addWidget(m_notes);
    // The stretch keeps whichever widget is visible at the top instead of spreading it over the
    // page height.
    layout->addStretch(1);
    connect(m_grid, &DeckGrid::deckChosen, this, &LibraryPage::deckChosen);
    refresh();
}

void LibraryPage::refresh() {
    const LibrarySnapshot& library = m_model.library();
    const bool noDecks = library.decks.isEmpty();
    const bool searching = !m_model.search().isEmpty();
    m_empty->setVisible(noDecks);
    m_grid->setVisible(!noDecks && !searching);
    m_notes->setVisible(!noDecks && searching);
    // With no decks the hidden grid and note list keep whatever contents they last had.
    if (noDecks)
        return;
    if (searching) {
        // Notes are asked for without a deck filter; the hidden grid is emptied so it holds no
        // stale decks, and the other branch clears the note list the same way.
        m_notes->setNotes(m_model.notes(std::nullopt), LibraryFigures::pausedNoteIDs(library));
        m_grid->setDecks({}, m_model);
    } else {
        m_grid->setDecks(library.decks, m_model);
        m_notes->setNotes({}, {});
    }
}
