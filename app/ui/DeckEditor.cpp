/*
 * Builds and runs the deck sheet. The constructor stacks the header, fields, look choices and
 * footer, then fixes the height to the column's hint. Every look change goes through setSymbol or
 * setColorHex, which store the value, check the matching button and repaint the preview. The save
 * button's enabled state is recomputed whenever the name text or the model's working flag changes.
 * save turns the form into a Deck and hands it to the model asynchronously, and accepts only once
 * the model reports success.
 */
#include "app/ui/DeckEditor.h"

#include "app/services/AppModel.h"
#include "app/ui/DeckCharacterButtons.h"
#include "app/ui/DeckIcon.h"
#include "app/ui/Eyebrow.h"
#include "app/ui/Fonts.h"
#include "app/ui/QuendaButton.h"
#include "app/ui/SheetTextField.h"
#include "app/ui/ThemedLabel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 530;
constexpr qreal previewSize = 58;

// Checks the choice of `value` among `choices`; none when it is not offered.
void showChosen(const QList<QAbstractButton*>& choices, const QString& value) {
    // Each button is set by equality rather than toggled, so an unoffered value leaves every
    // button unchecked. The cast holds because buildCharacter puts only DeckLookChoice subclasses
    // in these lists.
    for (QAbstractButton* choice : choices)
        choice->setChecked(static_cast<DeckLookChoice*>(choice)->value() == value);
}

} // namespace

const QStringList& DeckEditor::offeredSymbols() {
    // Built once. Its order is the order in which buttons are appended to m_symbolButtons, and
    // symbolButton relies on that to map a list index to a button.
    static const QStringList symbols{QStringLiteral("square.stack.3d.up"),
                                     QStringLiteral("book.closed"),
                                     QStringLiteral("globe.europe.africa"),
                                     QStringLiteral("leaf"),
                                     QStringLiteral("atom"),
                                     QStringLiteral("character.book.closed"),
                                     QStringLiteral("music.note"),
                                     QStringLiteral("laptopcomputer")};
    return symbols;
}

const QStringList& DeckEditor::offeredColors() {
    static const QStringList colors{QStringLiteral("4F5FE7"), QStringLiteral("245D50"), QStringLiteral("BE593A"),
                                    QStringLiteral("A04B78"), QStringLiteral("467EAD"), QStringLiteral("8A6A37")};
    return colors;
}

// m_existing is declared before m_symbol and m_colorHex, so it is already set when their
// initialisers read it. Both values must be set before the body, because buildHeader reads them
// for the first preview.
DeckEditor::DeckEditor(AppModel& model, std::optional<Deck> existing, QWidget* parent)
    : SheetDialog(kWidth, parent), m_model(model), m_existing(std::move(existing)),
      m_symbol(m_existing ? m_existing->symbol : offeredSymbols().constFirst()),
      m_colorHex(m_existing ? m_existing->colorHex : offeredColors().constFirst()) {
    setWindowTitle(m_existing ? QStringLiteral("Il tuo mazzo") : QStringLiteral("Nuovo mazzo"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 30, 32, 26);
    column->setSpacing(18);
    column->addWidget(buildHeader());
    buildFields(column);
    buildCharacter(column);
    column->addSpacing(4);
    column->addWidget(buildFooter());
    // This must follow every section, since the hint covers only what has been added.
    setFixedHeight(column->sizeHint().height());

    // Runs after the buttons exist, so the starting values check their buttons. A stored value
    // outside the lists leaves none checked but is still kept.
    setSymbol(m_symbol);
    setColorHex(m_colorHex);
    connect(m_name->lineEdit(), &QLineEdit::textChanged, this, &DeckEditor::updateSaveButton);
    connect(&m_model, &AppModel::isWorkingChanged, this, &DeckEditor::updateSaveButton);
    // Called once directly because neither signal has fired yet. For a new deck the empty name
    // leaves save disabled.
    updateSaveButton();
}

QWidget* DeckEditor::buildHeader() {
    auto* header = new QWidget(this);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(new Eyebrow(QStringLiteral("Un posto per le tue idee"), header));
    auto* title =
        new ThemedLabel(ThemedLabel::Tone::ink, Fonts::display(28),
                        m_existing ? QStringLiteral("Il tuo mazzo.") : QStringLiteral("Un nuovo mazzo."), header);
    title->setWordWrap(false);
    texts->addWidget(title);
    layout->addLayout(texts, 1);
    // DeckIcon reads only symbol and colorHex, so a Deck carrying just the look is enough.
    Deck look;
    look.symbol = m_symbol;
    look.colorHex = m_colorHex;
    m_preview = new DeckIcon(look, previewSize, header);
    layout->addWidget(m_preview, 0, Qt::AlignVCenter);
    return header;
}

void DeckEditor::buildFields(QVBoxLayout* layout) {
    m_name = new SheetTextField(QStringLiteral("Nome"), QStringLiteral("Es. Letteratura, Giapponese, Biologia…"), this);
    m_subtitle = new SheetTextField(QStringLiteral("Una breve descrizione"),
                                    QStringLiteral("Facoltativa, per ritrovare il filo"), this);
    // Only an existing deck fills the fields. A new deck starts with both empty, showing their
    // placeholders.
    if (m_existing) {
        m_name->setText(m_existing->name);
        m_subtitle->setText(m_existing->subtitle);
    }
    layout->addWidget(m_name);
    layout->addWidget(m_subtitle);
}

void DeckEditor::buildCharacter(QVBoxLayout* layout) {
    auto* section = new QVBoxLayout;
    section->setSpacing(10);
    auto* caption = new ThemedLabel(ThemedLabel::Tone::ink, Fonts::system(12, QFont::Medium),
                                    QStringLiteral("Dagli un carattere"), this);
    caption->setWordWrap(false);
    section->addWidget(caption);

    auto* symbols = new QHBoxLayout;
    symbols->setSpacing(9);
    for (const QString& symbol : offeredSymbols()) {
        auto* button = new SymbolChoiceButton(symbol, this);
        // Capturing the symbol by value keeps each button bound to its own value after the loop
        // ends.
        connect(button, &QAbstractButton::clicked, this, [this, symbol] { setSymbol(symbol); });
        symbols->addWidget(button);
        m_symbolButtons.append(button);
    }
    symbols->addStretch(1);
    section->addLayout(symbols);

    auto* colors = new QHBoxLayout;
    // The swatches' squares leave room for the ring; the discs themselves stand further apart.
    colors->setSpacing(4);
    // Each swatch's 35-point square leaves (35 − 23) / 2 = 6 points before its disc. The negative
    // margin pulls the first disc back into line with the section's left edge.
    colors->setContentsMargins(-6, 0, 0, 0);
    for (const QString& color : offeredColors()) {
        auto* button = new ColorSwatchButton(color, this);
        connect(button, &QAbstractButton::clicked, this, [this, color] { setColorHex(color); });
        colors->addWidget(button);
        m_colorButtons.append(button);
    }
    colors->addStretch(1);
    section->addLayout(colors);
    layout->addLayout(section);
}

QWidget* DeckEditor::buildFooter() {
    auto* footer = new QWidget(this);
    auto* layout = new QHBoxLayout(footer);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* cancel = new QuendaButton(QuendaButton::Style::quiet, QStringLiteral("Annulla"), footer);
    auto* save =
        new QuendaButton(QuendaButton::Style::primary,
                         m_existing ? QStringLiteral("Salva modifiche") : QStringLiteral("Crea mazzo"), footer);
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(save, &QAbstractButton::clicked, this, &DeckEditor::save);
    layout->addWidget(cancel);
    layout->addStretch(1);
    layout->addWidget(save);
    m_cancel = cancel;
    m_save = save;
    return footer;
}

QLineEdit* DeckEditor::nameField() const {
    return m_name->lineEdit();
}

QLineEdit* DeckEditor::subtitleField() const {
    return m_subtitle->lineEdit();
}

QAbstractButton* DeckEditor::symbolButton(const QString& symbol) const {
    // Valid only because buildCharacter appends buttons in offeredSymbols order, so the same index
    // finds the button. The same holds for colorButton.
    const qsizetype index = offeredSymbols().indexOf(symbol);
    return index < 0 ? nullptr : m_symbolButtons.at(index);
}

QAbstractButton* DeckEditor::colorButton(const QString& colorHex) const {
    const qsizetype index = offeredColors().indexOf(colorHex);
    return index < 0 ? nullptr : m_colorButtons.at(index);
}

void DeckEditor::setSymbol(const QString& symbol) {
    m_symbol = symbol;
    showChosen(m_symbolButtons, symbol);
    updatePreview();
}

void DeckEditor::setColorHex(const QString& colorHex) {
    m_colorHex = colorHex;
    showChosen(m_colorButtons, colorHex);
    updatePreview();
}

void DeckEditor::updatePreview() {
    Deck look;
    look.symbol = m_symbol;
    look.colorHex = m_colorHex;
    m_preview->setDeck(look);
}

bool DeckEditor::canSave() const {
    // The name is trimmed first, so a name of only spaces counts as blank. Saving is also refused
    // while the model reports it is working.
    return !m_name->text().trimmed().isEmpty() && !m_model.isWorking();
}

void DeckEditor::updateSaveButton() {
    m_save->setEnabled(canSave());
}

void DeckEditor::save() {
    // The guard repeats canSave because keyPressEvent calls save on Return even while the save
    // button is disabled.
    if (!canSave())
        return;
    const Instant now = m_model.clock().now();
    // An edit keeps the id and createdAt. A new deck gets a random id, and both timestamps come
    // from the same now, so they are equal.
    const Deck deck{.id = m_existing ? m_existing->id : Uuid::createRandom(),
                    .name = m_name->text().trimmed(),
                    .subtitle = m_subtitle->text().trimmed(),
                    .symbol = m_symbol,
                    .colorHex = m_colorHex,
                    .createdAt = m_existing ? m_existing->createdAt : now,
                    .updatedAt = now};
    // A refusal or failure leaves the form as it is; the model's alert tells why.
    m_model.saveDeck(deck).then(this, [this](bool saved) {
        // The sheet accepts only when the model saved and the sheet is still shown. If it was
        // already closed, or saved is false, nothing changes.
        if (saved && isVisible())
            accept();
    });
}

void DeckEditor::showEvent(QShowEvent* event) {
    SheetDialog::showEvent(event);
    // Focus goes to the name field each time the sheet appears, after the base class has handled
    // the show.
    m_name->lineEdit()->setFocus(Qt::OtherFocusReason);
}

void DeckEditor::keyPressEvent(QKeyEvent* event) {
    // Return is the default button's key, wherever the focus is short of a button that takes it itself.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Return always goes to save, which applies the same canSave rule, so it does nothing with
        // a blank name or a working model.
        save();
        return;
    }
    SheetDialog::keyPressEvent(event);
}
