/*
 * A labelled deck picker. A field-like button paints the chosen deck's icon and name, and clicking
 * it or pressing Down opens a DeckSelectionPopover over the decks. The selector holds the decks
 * and the selected id; the field reads them back through selectedDeck when painting. refresh
 * updates the field's accessible value and repaints after each change. m_popover is set by
 * openPopover and cleared on dismissed; the chevron's colour follows it. A choice in the popover
 * goes through setSelection, which emits selectionChanged only for a new id.
 */
#include "app/ui/QuendaDeckSelector.h"

#include "app/ui/ControlAccessibility.h"
#include "app/ui/DeckIcon.h"
#include "app/ui/DeckSelectionPopover.h"
#include "app/ui/Fonts.h"
#include "app/ui/Icons.h"
#include "app/ui/QuendaTheme.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr qreal deckIconSize = 32;
constexpr qreal chevronSize = 13;
constexpr int fieldHeight = 52;

// The field-like button; it paints the selector's current deck.
class DeckField : public QAbstractButton {
public:
    explicit DeckField(QuendaDeckSelector* selector) : QAbstractButton(selector), m_selector(selector) {
        ControlAccessibility::setRole(this, QAccessible::ComboBox);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(fieldHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(QStringLiteral("Mazzo"));
        setAccessibleDescription(QStringLiteral("Apre l’elenco dei mazzi. Puoi cercare per nome."));
    }

    QSize sizeHint() const override { return QSize(300, fieldHeight); }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Down with no modifier opens the list, as in a combo box; every other key gets the base
        // handling.
        if (event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier)
            m_selector->openPopover();
        else
            QAbstractButton::keyPressEvent(event);
    }

    void enterEvent(QEnterEvent* event) override {
        // Hover changes the outline colour, so entering and leaving repaint.
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override {
        update();
        QAbstractButton::leaveEvent(event);
    }

    void paintEvent(QPaintEvent*) override {
        const QuendaTheme::Scheme scheme = QuendaTheme::scheme(palette());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A disabled field is drawn at half opacity, and openPopover refuses to open while
        // disabled.
        if (!isEnabled())
            painter.setOpacity(0.5);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        painter.fillPath(path, QuendaTheme::surface(scheme));
        QColor outline = QuendaTheme::line(scheme);
        // Focus wins over hover: a 2-point accent outline at 70%. Hover alone gives a muted
        // outline at 50%; otherwise it is the 1-point line.
        if (hasFocus()) {
            outline = QuendaTheme::accent(scheme);
            outline.setAlphaF(0.7f);
        } else if (underMouse() && isEnabled()) {
            outline = QuendaTheme::muted(scheme);
            outline.setAlphaF(0.5f);
        }
        painter.setPen(QPen(outline, hasFocus() ? 2 : 1));
        painter.drawPath(path);

        qreal x = 10;
        // The text stops before the chevron area: at the 300-point hint width, right = 300 − 14 −
        // 13 − 10 = 263.
        const qreal right = width() - 14 - chevronSize - 10;
        const Deck* deck = m_selector->selectedDeck();
        if (deck) {
            DeckIcon::paint(painter, QRectF(x, (height() - deckIconSize) / 2, deckIconSize, deckIconSize), deck->symbol,
                            QuendaTheme::colorFromHex(deck->colorHex));
            // With a deck the text starts at 10 + 32 + 11 = 53; without one it starts at 14.
            x += deckIconSize + 11;
        } else {
            x += 4;
        }
        const QFont font = Fonts::system(13, QFont::Medium);
        const QFontMetricsF metrics(font);
        painter.setFont(font);
        painter.setPen(deck ? QuendaTheme::ink(scheme) : QuendaTheme::muted(scheme));
        const QString text = deck ? deck->name : QStringLiteral("Scegli un mazzo");
        painter.drawText(QRectF(x, 0, right - x, height()), Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(text, Qt::ElideRight, right - x));
        // The chevron turns accent while the popover is open.
        const QColor chevron = m_selector->popover() ? QuendaTheme::accent(scheme) : QuendaTheme::muted(scheme);
        painter.drawPixmap(QPointF(width() - 14 - chevronSize, (height() - chevronSize) / 2),
                           Icons::pixmap(QStringLiteral("chevron.down"), chevron, chevronSize, devicePixelRatioF()));
    }

private:
    QuendaDeckSelector* m_selector;
};

} // namespace

QuendaDeckSelector::QuendaDeckSelector(QWidget* parent) : QWidget(parent), m_field(new DeckField(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* label = new QLabel(QStringLiteral("Mazzo"), this);
    label->setFont(Fonts::system(12, QFont::Medium));
    column->addWidget(label);
    column->addWidget(m_field);
    connect(m_field, &QAbstractButton::clicked, this, &QuendaDeckSelector::openPopover);
    setFocusProxy(m_field);
    refresh();
}

void QuendaDeckSelector::setDecks(const QList<Deck>& decks) {
    m_decks = decks;
    refresh();
}

void QuendaDeckSelector::setSelection(const Uuid& id) {
    // An unchanged id does nothing, so choosing the current deck in the popover neither refreshes
    // nor emits.
    if (id == m_selection)
        return;
    m_selection = id;
    refresh();
    emit selectionChanged(id);
}

const Deck* QuendaDeckSelector::selectedDeck() const {
    // A linear search that returns a pointer into m_decks, valid only until the next setDecks; no
    // selection or an unknown id gives nullptr.
    for (const Deck& deck : m_decks)
        if (deck.id == m_selection)
            return &deck;
    return nullptr;
}

void QuendaDeckSelector::openPopover() {
    // At most one popover at a time, and none while disabled.
    if (m_popover || !isEnabled())
        return;
    m_popover = new DeckSelectionPopover(m_decks, m_selection, this);
    connect(m_popover, &DeckSelectionPopover::deckChosen, this, &QuendaDeckSelector::setSelection);
    // With m_field as the context, this handler is dropped if the field is destroyed.
    connect(m_popover, &DeckSelectionPopover::dismissed, m_field, [this] {
        m_popover = nullptr;
        m_field->update();
    });
    m_popover->popUp(m_field);
    m_field->update();
}

void QuendaDeckSelector::refresh() {
    const Deck* deck = selectedDeck();
    // Screen readers get the deck's name, or a fixed text when no deck matches the selection.
    ControlAccessibility::setValue(m_field, deck ? deck->name : QStringLiteral("Nessun mazzo selezionato"));
    m_field->update();
}
