/*
 * Builds the main window's left column and keeps its badge, highlights and deck rows in step with
 * the model. Model changes start a zero-delay single-shot timer, so several change signals in one
 * pass lead to a single refresh once control returns to the event loop. The navigation rows, deck
 * rows, plus button, settings link and help button only emit signals. The brand images and the
 * settings icon come from restyle, which must run after the brand and footer are built and again
 * on each palette change.
 */
#include "app/ui/Sidebar.h"

#include "app/services/AppModel.h"
#include "app/ui/BrandImage.h"
#include "app/ui/Fonts.h"
#include "app/ui/IconButton.h"
#include "app/ui/Icons.h"
#include "app/ui/QuendaTheme.h"
#include "app/ui/SidebarRow.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>

namespace {

constexpr int sidebarWidth = 222;

// A small filled dot in the theme's green, for the footer's promise that everything stays local.
class GreenDot : public QWidget {
public:
    explicit GreenDot(QWidget* parent) : QWidget(parent) { setFixedSize(8, 8); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The colour is looked up at each paint, so the dot follows the scheme without any
        // restyling.
        painter.setBrush(QuendaTheme::green(QuendaTheme::scheme(palette())));
        painter.drawEllipse(rect());
    }
};

} // namespace

Sidebar::Sidebar(AppModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setFixedWidth(sidebarWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 18, 12, 14);
    layout->setSpacing(2);
    layout->addWidget(buildBrand());
    layout->addSpacing(18);

    m_today = new SidebarRow(QStringLiteral("sun.max"), QStringLiteral("Oggi"), this);
    m_library = new SidebarRow(QStringLiteral("square.stack"), QStringLiteral("Libreria"), this);
    m_activity = new SidebarRow(QStringLiteral("chart.bar"), QStringLiteral("Attività"), this);
    // Pairs each row with its destination. The lambda below captures the item by value, so each
    // row keeps emitting its own item after the loop ends.
    const std::pair<SidebarRow*, NavigationItem> navigation[] = {
        {m_today, NavigationItem::today()},
        {m_library, NavigationItem::library()},
        {m_activity, NavigationItem::activity()},
    };
    for (const auto& [row, item] : navigation) {
        layout->addWidget(row);
        connect(row, &SidebarRow::clicked, this, [this, item] { emit itemChosen(item); });
    }
    layout->addSpacing(20);

    auto* section = new QHBoxLayout;
    section->setContentsMargins(10, 0, 2, 4);
    auto* sectionTitle = new QLabel(QStringLiteral("I tuoi mazzi"), this);
    sectionTitle->setFont(Fonts::system(11, QFont::DemiBold));
    sectionTitle->setForegroundRole(QPalette::PlaceholderText);
    auto* plus = new IconButton(QStringLiteral("plus"), QStringLiteral("Nuovo mazzo"), 24, this);
    // A signal-to-signal connection: a click is passed straight on as newDeckRequested.
    connect(plus, &IconButton::clicked, this, &Sidebar::newDeckRequested);
    section->addWidget(sectionTitle, 1);
    section->addWidget(plus);
    layout->addLayout(section);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport and the list below draw no background, so the sidebar colour painted by
    // paintEvent shows through the scroll area.
    scroll->viewport()->setAutoFillBackground(false);
    auto* list = new QWidget(scroll);
    m_deckList = new QVBoxLayout(list);
    m_deckList->setContentsMargins(0, 0, 0, 0);
    m_deckList->setSpacing(2);
    // The stretch stays after the deck rows and holds them at the top of the list.
    m_deckList->addStretch(1);
    scroll->setWidget(list);
    list->setAutoFillBackground(false); // after setWidget, which turns it on
    layout->addWidget(scroll, 1);
    layout->addWidget(buildFooter());

    // One action changes several properties at once; the sidebar redraws once, after them.
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(0);
    connect(&m_refresh, &QTimer::timeout, this, &Sidebar::refresh);
    // Starting a single-shot timer that is already running restarts it, so any mix of these three
    // signals within one event pass causes one timeout.
    for (auto signal : {&AppModel::libraryChanged, &AppModel::selectionChanged, &AppModel::currentDateChanged})
        connect(&m_model, signal, &m_refresh, qOverload<>(&QTimer::start));
    // restyle needs m_symbol, m_wordmark and m_settings, which buildBrand and buildFooter have
    // just set. refresh is then called directly so the rows and badge exist before the first
    // event.
    restyle();
    refresh();
}

QWidget* Sidebar::buildBrand() {
    auto* brand = new QWidget(this);
    brand->setAccessibleName(QStringLiteral("Quenda"));
    auto* layout = new QHBoxLayout(brand);
    layout->setContentsMargins(8, 0, 0, 0);
    layout->setSpacing(9);
    m_symbol = new BrandImage(QStringLiteral("symbol"), brand);
    m_symbol->setFixedSize(30, 30);
    m_wordmark = new BrandImage(QStringLiteral("wordmark"), brand);
    m_wordmark->setFixedSize(92, 22);
    // The container and both images carry the same accessible name.
    for (QWidget* part : {static_cast<QWidget*>(m_symbol), static_cast<QWidget*>(m_wordmark)})
        part->setAccessibleName(QStringLiteral("Quenda"));
    layout->addWidget(m_symbol);
    layout->addWidget(m_wordmark);
    layout->addStretch(1);
    return brand;
}

QWidget* Sidebar::buildFooter() {
    auto* footer = new QWidget(this);
    auto* layout = new QVBoxLayout(footer);
    layout->setContentsMargins(10, 10, 2, 0);
    layout->setSpacing(8);

    auto* local = new QHBoxLayout;
    local->setSpacing(7);
    local->addWidget(new GreenDot(footer), 0, Qt::AlignVCenter);
    auto* localText = new QLabel(QStringLiteral("Tutto sul tuo Mac"), footer);
    localText->setFont(Fonts::system(11));
    localText->setForegroundRole(QPalette::PlaceholderText);
    local->addWidget(localText, 1);
    layout->addLayout(local);

    auto* links = new QHBoxLayout;
    // The button gets no icon here; restyle sets the gear in the muted colour for the current
    // scheme.
    auto* settings = new QToolButton(footer);
    settings->setText(QStringLiteral("Impostazioni"));
    settings->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    settings->setAutoRaise(true);
    settings->setCursor(Qt::PointingHandCursor);
    settings->setFont(Fonts::system(12, QFont::Medium));
    settings->setIconSize(QSize(15, 15));
    m_settings = settings;
    connect(settings, &QToolButton::clicked, this, &Sidebar::settingsRequested);
    auto* help =
        new IconButton(QStringLiteral("questionmark.circle"), QStringLiteral("Come funziona Quenda"), 26, footer);
    connect(help, &IconButton::clicked, this, &Sidebar::helpRequested);
    links->addWidget(settings);
    links->addStretch(1);
    links->addWidget(help);
    layout->addLayout(links);
    return footer;
}

void Sidebar::refresh() {
    const qsizetype ready = m_model.queue().size();
    // An empty queue clears the badge; a queue of 3 ready cards shows "3".
    m_today->setBadge(ready >= 1 ? std::optional(ready) : std::nullopt);
    const NavigationItem selection = m_model.selection();
    m_today->setHighlighted(selection == NavigationItem::today());
    m_library->setHighlighted(selection == NavigationItem::library());
    m_activity->setHighlighted(selection == NavigationItem::activity());

    // Rows are cheap: rebuilding them keeps symbols, names and the bold selection in step with the library.
    // The row being clicked may be the one that asked for this refresh, so old rows go later.
    for (SidebarRow* row : std::as_const(m_deckRows)) {
        row->hide();
        row->deleteLater();
    }
    m_deckRows.clear();
    // New rows are inserted at indices 0, 1, 2 and so on, ahead of the hidden old rows and the
    // stretch. Hidden widgets take no space and leave the layout once deleted, so the visible
    // order matches the library's.
    for (const Deck& deck : m_model.library().decks) {
        const bool selected = selection == NavigationItem::deck(deck.id);
        auto* row = new SidebarRow(deck.symbol, deck.name, m_deckList->parentWidget());
        row->setSymbolColor(QuendaTheme::colorFromHex(deck.colorHex));
        row->setHighlighted(selected);
        // Only the selected deck is drawn highlighted and bold; every other deck row is built
        // plain.
        row->setStrong(selected);
        m_deckList->insertWidget(int(m_deckRows.size()), row);
        // The deck id is captured by value, so each row emits the navigation item of its own deck.
        connect(row, &SidebarRow::clicked, this, [this, id = deck.id] { emit itemChosen(NavigationItem::deck(id)); });
        m_deckRows.append(row);
    }
}

void Sidebar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Fills the whole widget with the sidebar colour of the current scheme at each paint.
    painter.fillRect(rect(), QuendaTheme::sidebar(QuendaTheme::scheme(palette())));
}

void Sidebar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void Sidebar::restyle() {
    const QuendaTheme::Scheme scheme = QuendaTheme::scheme(palette());
    const bool dark = scheme == QuendaTheme::Scheme::dark;
    // The dark scheme switches both brand images to their white variants. The light names are the
    // same ones buildBrand sets first.
    m_symbol->setName(dark ? QStringLiteral("symbol-white") : QStringLiteral("symbol"));
    m_wordmark->setName(dark ? QStringLiteral("wordmark-white") : QStringLiteral("wordmark"));
    m_settings->setIcon(Icons::icon(QStringLiteral("gearshape"), QuendaTheme::muted(scheme), 15));
}
