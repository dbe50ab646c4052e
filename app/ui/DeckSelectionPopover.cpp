/*
 * Builds the deck picker popup: a search field above a scroll area of clickable deck rows, with a
 * no-match label that takes the list's place when the query leaves nothing. Each query change runs
 * filter, which destroys and rebuilds every row from the matching decks, then moves the highlight
 * to the first match. The popover holds the one highlight state; rows read it when painting, write
 * it on hover or focus, and send arrow keys back to moveHighlight. Choosing, by click or Return,
 * emits deckChosen and then closes the popup, and every hide emits dismissed.
 */
#include "app/ui/DeckSelectionPopover.h"

#include "app/services/TextSearch.h"
#include "app/ui/ControlAccessibility.h"
#include "app/ui/DeckIcon.h"
#include "app/ui/Fonts.h"
#include "app/ui/Icons.h"
#include "app/ui/PopupFrame.h"
#include "app/ui/QuendaTheme.h"

#include <QAbstractButton>
#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr int popoverWidth = 360;
// Fixed height of every row; with rowGap and visibleRows it sets the list's height, e.g. five rows
// take 5 × 54 + 4 × 4 = 286 pixels.
constexpr int rowHeight = 54;
constexpr int rowGap = 4;
constexpr int padding = 8;
// The list grows to at most this many rows, then scrolls.
constexpr int visibleRows = 5;
constexpr qreal deckIconSize = 34;

// One deck of the list.
class DeckRow : public QAbstractButton {
public:
    // Parented to the popover here, but filter adds the row to the list layout, which reparents it
    // to the list widget; m_selected is fixed for the row's life, which lasts only until the next
    // filter.
    DeckRow(DeckSelectionPopover* popover, const Deck& deck, bool selected)
        : QAbstractButton(popover), m_popover(popover), m_deck(deck), m_selected(selected) {
        ControlAccessibility::setRole(this, QAccessible::ListItem);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(rowHeight);
        setAccessibleName(deck.name);
        setAccessibleDescription(deck.subtitle);
        setCheckable(true);
        setChecked(selected);
        // Return on the row ends here too, through click(), so mouse and keys share one path to
        // choose.
        connect(this, &QAbstractButton::clicked, this, [this] { m_popover->choose(m_deck.id); });
    }

    const Uuid& id() const { return m_deck.id; }

protected:
    // A row stays checked as long as it is the selection; a click chooses rather than toggles.
    void nextCheckState() override {}

    // Arrows pass moveFocus true, so the focus walks from row to row. Other keys, Space among
    // them, go to the base button's handling.
    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
        case Qt::Key_Down:
            m_popover->moveHighlight(1, true);
            break;
        case Qt::Key_Up:
            m_popover->moveHighlight(-1, true);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            click();
            break;
        default:
            QAbstractButton::keyPressEvent(event);
        }
    }

    // Keeps the highlight on the focused row, so Tab focus and the highlight never disagree.
    void focusInEvent(QFocusEvent* event) override {
        m_popover->setHighlightedID(m_deck.id);
        QAbstractButton::focusInEvent(event);
    }

    // Hovering moves the highlight as well; whichever of pointer or focus moved last wins.
    void enterEvent(QEnterEvent* event) override {
        m_popover->setHighlightedID(m_deck.id);
        QAbstractButton::enterEvent(event);
    }

    // The fill follows the popover's highlight, not this row's own hover state; the checkmark and
    // the heavier name weight follow m_selected.
    void paintEvent(QPaintEvent*) override {
        const QuendaTheme::Scheme scheme = QuendaTheme::scheme(palette());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_popover->highlightedID() == m_deck.id) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), 10, 10);
            painter.fillPath(path, QuendaTheme::soft(scheme));
        }
        // A 34-pixel square 10 pixels in from the left, vertically centred: (54 - 34) / 2 = 10
        // from the top.
        const QRectF icon(10, (height() - deckIconSize) / 2, deckIconSize, deckIconSize);
        DeckIcon::paint(painter, icon, m_deck.symbol, QuendaTheme::colorFromHex(m_deck.colorHex));
        const qreal textLeft = icon.right() + 12;
        const qreal checkSize = 14;
        // The text runs from x = 56 (10 + 34 + 12) to 38 short of the right edge: the 14-pixel
        // checkmark, its 12-pixel right margin and a 12-pixel gap before it.
        const qreal textWidth = width() - textLeft - checkSize - 24;
        const QFont nameFont = Fonts::system(13, m_selected ? QFont::DemiBold : QFont::Medium);
        const QFontMetricsF nameMetrics(nameFont);
        painter.setFont(nameFont);
        painter.setPen(QuendaTheme::ink(scheme));
        // With no subtitle the name alone is centred in the full row height.
        if (m_deck.subtitle.isEmpty()) {
            painter.drawText(QRectF(textLeft, 0, textWidth, height()), Qt::AlignLeft | Qt::AlignVCenter,
                             nameMetrics.elidedText(m_deck.name, Qt::ElideRight, textWidth));
        } else {
            const QFont subtitleFont = Fonts::system(11);
            const QFontMetricsF subtitleMetrics(subtitleFont);
            // Name and subtitle are stacked as one block centred vertically; top is the space left
            // above that block.
            const qreal top = (height() - nameMetrics.height() - subtitleMetrics.height()) / 2;
            painter.drawText(QRectF(textLeft, top, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                             nameMetrics.elidedText(m_deck.name, Qt::ElideRight, textWidth));
            painter.setFont(subtitleFont);
            painter.setPen(QuendaTheme::muted(scheme));
            painter.drawText(QRectF(textLeft, top + nameMetrics.height(), textWidth, subtitleMetrics.height()),
                             Qt::AlignLeft | Qt::AlignVCenter,
                             subtitleMetrics.elidedText(m_deck.subtitle, Qt::ElideRight, textWidth));
        }
        if (m_selected)
            painter.drawPixmap(QPointF(width() - 12 - checkSize, (height() - checkSize) / 2),
                               Icons::pixmap(QStringLiteral("checkmark"), QuendaTheme::accent(scheme), checkSize,
                                             devicePixelRatioF()));
        if (hasFocus()) {
            painter.setPen(QPen(QuendaTheme::accent(scheme), 2));
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 9, 9);
        }
    }

private:
    DeckSelectionPopover* m_popover;
    Deck m_deck;
    bool m_selected;
};

} // namespace

// m_list starts without a parent; setWidget on the scroll area below takes it over, and m_rows is
// its layout, so rows added there become children of m_list.
DeckSelectionPopover::DeckSelectionPopover(const QList<Deck>& decks, const Uuid& selection, QWidget* parent)
    : QFrame(parent, Qt::Popup), m_decks(decks), m_selection(selection), m_search(new QLineEdit(this)),
      m_scroll(new QScrollArea(this)), m_list(new QWidget), m_rows(new QVBoxLayout(m_list)),
      m_noMatch(new QLabel(QStringLiteral("Nessun mazzo con questo nome."), this)) {
    // Any close deletes the popover, after hideEvent has emitted dismissed.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(popoverWidth);
    auto* column = new QVBoxLayout(this);
    // Two extra pixels above the search field, none elsewhere.
    column->setContentsMargins(padding, padding + 2, padding, padding);
    column->setSpacing(8);

    m_search->setPlaceholderText(QStringLiteral("Cerca un mazzo…"));
    m_search->setAccessibleName(QStringLiteral("Cerca un mazzo"));
    m_search->setFont(Fonts::system(13));
    m_search->setMinimumHeight(32);
    const QuendaTheme::Scheme scheme = QuendaTheme::scheme(palette());
    // Decorative only: nothing is connected to this action.
    m_search->addAction(Icons::icon(QStringLiteral("magnifyingglass"), QuendaTheme::muted(scheme), 14),
                        QLineEdit::LeadingPosition);
    // Our own clear button, so that its picture and its Italian name match the rest.
    QAction* clear = m_search->addAction(Icons::icon(QStringLiteral("xmark"), QuendaTheme::muted(scheme), 12),
                                         QLineEdit::TrailingPosition);
    clear->setText(QStringLiteral("Cancella la ricerca"));
    // Shown only while the query is non-empty (see the textChanged handler).
    clear->setVisible(false);
    connect(clear, &QAction::triggered, m_search, &QLineEdit::clear);
    // The popover filters the field's keys so arrows and Return drive the list while typing stays
    // in the field.
    m_search->installEventFilter(this);
    // Order matters: filter rebuilds the rows first, so setHighlightedID can find the first
    // match's row; with no match the highlight is cleared.
    connect(m_search, &QLineEdit::textChanged, this, [this, clear] {
        clear->setVisible(!query().isEmpty());
        filter();
        setHighlightedID(m_filtered.isEmpty() ? std::nullopt : std::optional(m_filtered.first().id));
        // Brings the rebuilt list back to the top, where the newly highlighted first match sits.
        m_scroll->verticalScrollBar()->setValue(0);
    });
    column->addWidget(m_search);

    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(rowGap);
    m_scroll->setWidget(m_list);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both layers stay transparent so the frame painted by paintPopupFrame shows through the list.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    column->addWidget(m_scroll);

    QPalette mutedText = m_noMatch->palette();
    mutedText.setColor(QPalette::WindowText, QuendaTheme::muted(scheme));
    m_noMatch->setPalette(mutedText);
    m_noMatch->setFont(Fonts::system(13));
    m_noMatch->setAlignment(Qt::AlignCenter);
    m_noMatch->setMinimumHeight(rowHeight);
    column->addWidget(m_noMatch);

    // The query is empty here, so every deck gets a row.
    filter();
    // The selection is highlighted only when it has a row; assigning directly skips
    // setHighlightedID, so nothing scrolls before the popup is shown.
    if (rowOf(selection))
        m_highlighted = selection;
}

QString DeckSelectionPopover::query() const {
    return m_search->text();
}

// isHidden rather than isVisible, so the answer holds before the popup itself is shown.
bool DeckSelectionPopover::isShowingNoMatch() const {
    return !m_noMatch->isHidden();
}

// Width stays 360 whatever the contents ask; only the height comes from the layout.
QSize DeckSelectionPopover::sizeHint() const {
    return QSize(popoverWidth, QFrame::sizeHint().height());
}

// A blank or whitespace-only query keeps every deck; otherwise TextSearch decides each name, given
// the locale's name such as "it_IT".
void DeckSelectionPopover::filter() {
    const QString pattern = query().trimmed();
    TextSearch search(pattern, QLocale().name().toLatin1().constData());
    m_filtered.clear();
    for (const Deck& deck : m_decks)
        if (pattern.isEmpty() || search.isContained(deck.name))
            m_filtered.append(deck);

    // Removes every item, including the trailing stretch, whose widget() is null, so its delete
    // does nothing.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const Deck& deck : m_filtered)
        m_rows->addWidget(new DeckRow(this, deck, deck.id == m_selection));
    // The stretch keeps rows packed at the top if the viewport is taller than they are.
    m_rows->addStretch(1);
    // E.g. three matches give 3 × 54 + 2 × 4 = 170 pixels; twelve give the five-row 286 and
    // scroll.
    const int shown = std::min<int>(int(m_filtered.size()), visibleRows);
    m_scroll->setFixedHeight(shown > 0 ? shown * rowHeight + (shown - 1) * rowGap : 0);
    // Exactly one of list and no-match label is visible; adjustSize then shrinks or grows the
    // popup to fit.
    m_scroll->setHidden(m_filtered.isEmpty());
    m_noMatch->setHidden(!m_filtered.isEmpty());
    adjustSize();
}

// A linear walk of the layout; the stretch item has no widget, so the cast yields null and it is
// skipped. Decks filtered out have no row and give null.
QWidget* DeckSelectionPopover::rowOf(const Uuid& id) const {
    for (int i = 0; i < m_rows->count(); ++i)
        if (auto* row = dynamic_cast<DeckRow*>(m_rows->itemAt(i)->widget()); row && row->id() == id)
            return row;
    return nullptr;
}

// An unchanged id returns before any scrolling or repaint.
void DeckSelectionPopover::setHighlightedID(const std::optional<Uuid>& id) {
    if (id == m_highlighted)
        return;
    m_highlighted = id;
    if (QWidget* row = id ? rowOf(*id) : nullptr)
        m_scroll->ensureWidgetVisible(row, 0, 0);
    // Repaints the whole list, since the previously highlighted row must also lose its fill.
    m_list->update();
}

// With moveFocus the start is the focused row, or none when focus is elsewhere (such as the search
// field); otherwise it is the highlight. A start that is not among the matches counts as none.
void DeckSelectionPopover::moveHighlight(int delta, bool moveFocus) {
    if (m_filtered.isEmpty())
        return;
    std::optional<Uuid> from = m_highlighted;
    if (moveFocus) {
        auto* focused = dynamic_cast<DeckRow*>(focusWidget());
        from = focused ? std::optional(focused->id()) : std::nullopt;
    }
    const int count = int(m_filtered.size());
    int index = -1;
    for (int i = 0; i < count && from; ++i)
        if (m_filtered[i].id == *from)
            index = i;
    // Worked with four matches: from none, +1 gives 0 and -1 gives 3; from index 3, +1 gives 4,
    // clamped to 3; from 0, -1 clamps to 0. The highlight stops at the ends and never wraps.
    const int target = std::clamp(index >= 0 ? index + delta : delta > 0 ? delta - 1 : count + delta, 0, count - 1);
    const Uuid id = m_filtered[target].id;
    setHighlightedID(id);
    // The rows mirror m_filtered, since filter builds both together, so a row exists for this id.
    if (moveFocus)
        rowOf(id)->setFocus(Qt::TabFocusReason);
}

// A highlighted id without a row chooses nothing.
void DeckSelectionPopover::selectHighlighted() {
    if (m_highlighted && rowOf(*m_highlighted))
        choose(*m_highlighted);
}

// The signal goes out while the popover is still open, before close triggers dismissed and the
// deletion.
void DeckSelectionPopover::choose(const Uuid& id) {
    emit deckChosen(id);
    close();
}

// Sized before positioning so popupPosition measures the final size; 6 is the gap to the anchor.
void DeckSelectionPopover::popUp(QWidget* anchor) {
    adjustSize();
    move(popupPosition(*anchor, *this, 6));
    show();
    // Focus goes to the search field after showing, so typing filters at once.
    m_search->setFocus(Qt::PopupFocusReason);
}

bool DeckSelectionPopover::eventFilter(QObject* watched, QEvent* event) {
    // Returning true consumes the key, so the line edit never sees arrows or Return; moveFocus
    // false leaves the focus in the field. Other keys pass through for typing.
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Down:
            moveHighlight(1, false);
            return true;
        case Qt::Key_Up:
            moveHighlight(-1, false);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            selectHighlighted();
            return true;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void DeckSelectionPopover::keyPressEvent(QKeyEvent* event) {
    // Escape reaches here when the focused child leaves it unhandled and it propagates up to the
    // popup.
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QFrame::keyPressEvent(event);
}

void DeckSelectionPopover::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    // Emitted on every hide, whether or not a deck was chosen.
    emit dismissed();
}

void DeckSelectionPopover::paintEvent(QPaintEvent*) {
    paintPopupFrame(*this);
}
