// controls-sheet OUTDIR
//
// Renders the shared controls of the interface, for looking at them as a user would: every button style
// and control in its normal, hovered, pressed, disabled and focused states, the display pieces, the brand
// pictures and every symbol of the icon set, in the light and the dark scheme. Writes
// OUTDIR/controls-<light|dark>.png and OUTDIR/popover-<light|dark>.png at the screen's pixel ratio (run it
// with QT_SCALE_FACTOR=2 for a high-density rendering).

#include "app/ui/BrandImage.h"
#include "app/ui/DeckIcon.h"
#include "app/ui/DeckSelectionPopover.h"
#include "app/ui/EmptyState.h"
#include "app/ui/Eyebrow.h"
#include "app/ui/Fonts.h"
#include "app/ui/Icons.h"
#include "app/ui/QuendaButton.h"
#include "app/ui/QuendaDeckSelector.h"
#include "app/ui/QuendaPercentageSlider.h"
#include "app/ui/QuendaSegmentedControl.h"
#include "app/ui/QuendaStepper.h"
#include "app/ui/QuendaTheme.h"
#include "app/ui/QuendaToggle.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// The order of the values is the order of the columns in every row of the sheet.
enum class State { normal, hovered, pressed, disabled, focused };

// Gives the Italian caption written above each state's cell.
const char* stateName(State state) {
    switch (state) {
    case State::normal:
        return "normale";
    case State::hovered:
        return "puntato";
    case State::pressed:
        return "premuto";
    case State::disabled:
        return "disattivato";
    case State::focused:
        return "con il focus";
    }
    // Reached only for a value outside the enumeration, and gives an empty caption.
    return "";
}

// Runs the event loop for at least `milliseconds`, in slices of at most 10 ms, so queued events
// and timers can act before a grab.
void settle(int milliseconds = 250) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// With no real pointer, marks the widget as under the mouse and sends it an enter event at (4, 4),
// so both ways a widget can detect hovering report it.
void hover(QWidget* widget) {
    widget->setAttribute(Qt::WA_UnderMouse, true);
    QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
    QApplication::sendEvent(widget, &enter);
}

// Puts `widget` in `state` once its window is shown.
void apply(QWidget* widget, State state) {
    // The pressed state is applied only to QAbstractButton widgets; any other control looks normal
    // in the pressed column.
    switch (state) {
    case State::normal:
        break;
    case State::hovered:
        hover(widget);
        break;
    case State::pressed:
        // setDown gives the pressed look, and the emitted pressed signal reaches anything
        // connected to it, all without a release that would count as a click.
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            button->setDown(true);
            emit button->pressed();
        }
        break;
    case State::disabled:
        widget->setEnabled(false);
        break;
    case State::focused:
        // The focus reason is the one a Tab press gives.
        widget->setFocus(Qt::TabFocusReason);
        break;
    }
}

// Builds five decks with random ids for the selector, the deck icons and the card button. Only the
// name, subtitle, symbol and colour are set, and two subtitles are empty.
QList<Deck> sampleDecks() {
    const std::vector<std::tuple<const char*, const char*, const char*, const char*>> rows = {
        {"Piccole scoperte", "Sei idee per provare Quenda", "sparkle", "4F5FE7"},
        {"Storia dell’arte", "Dal Rinascimento al Novecento", "book.closed", "C2553D"},
        {"Fisica", "", "atom", "2F8F83"},
        {"Parole tedesche", "Lessico di base", "character.book.closed", "8A5CF6"},
        {"Armonia", "", "music.note", "D08A18"},
    };
    QList<Deck> decks;
    for (const auto& [name, subtitle, symbol, colour] : rows) {
        Deck deck;
        deck.id = Uuid::createRandom();
        deck.name = QString::fromUtf8(name);
        deck.subtitle = QString::fromUtf8(subtitle);
        deck.symbol = symbol;
        deck.colorHex = colour;
        decks.append(deck);
    }
    return decks;
}

// A small 10-point label whose text colour is the muted colour of the scheme that its own palette
// belongs to.
QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(Fonts::system(10));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QuendaTheme::muted(QuendaTheme::scheme(palette)));
    label->setPalette(palette);
    return label;
}

// A control built into the sheet, paired with the state it must be put in once the window is
// shown.
struct Pending {
    QWidget* widget;
    State state;
};

// One row of a control in each state, each under its caption.
template <typename Make>
void addStates(QGridLayout* grid, int row, const QString& name, Make make, std::vector<Pending>& pending,
               QWidget* parent) {
    // Column 0 holds the row's name; the five state cells fill columns 1 to 5.
    grid->addWidget(caption(name, parent), row, 0, Qt::AlignTop);
    int column = 1;
    for (State state : {State::normal, State::hovered, State::pressed, State::disabled, State::focused}) {
        auto* cell = new QWidget(parent);
        auto* layout = new QVBoxLayout(cell);
        layout->setContentsMargins(4, 4, 4, 4);
        layout->addWidget(caption(QString::fromUtf8(stateName(state)), cell));
        // `make` builds one fresh control per state, parented to the state's cell, so each of the
        // five can be put in a different state.
        QWidget* widget = make(cell);
        layout->addWidget(widget);
        layout->addStretch(1);
        grid->addWidget(cell, row, column++);
        // Pending entries go in row order, five to a row, so a row's cell for a given state sits
        // at row × 5 plus that state's position.
        pending.push_back({widget, state});
    }
}

// Builds the whole sheet for one scheme, grabs it, overlays the focused cells, and saves the two
// popover pictures as a side effect. The sheet itself is returned to main for saving.
QImage renderSheet(const QString& outDir, QuendaTheme::Scheme scheme) {
    // The application palette is set before any widget is built, so every widget takes the
    // scheme's colours.
    QApplication::setPalette(QuendaTheme::palette(scheme));
    const QList<Deck> decks = sampleDecks();
    QWidget window;
    window.setAutoFillBackground(true);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(28, 24, 28, 28);
    column->setSpacing(18);

    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->addWidget(new Eyebrow(QStringLiteral("Una domanda chiara. Un’idea che resta."), &window));
    auto* title = new QLabel(QStringLiteral("Il tuo spazio."), &window);
    title->setFont(Fonts::display(31));
    titles->addWidget(title);
    header->addLayout(titles, 1);
    // Each size also picks a deck by its value modulo the deck count: 32 and 72 give index 2, and
    // 44 gives index 4.
    for (qreal size : {32.0, 44.0, 72.0})
        header->addWidget(new DeckIcon(decks[qsizetype(size) % decks.size()], size, &window), 0, Qt::AlignBottom);
    column->addLayout(header);

    std::vector<Pending> pending;
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    int row = 0;
    addStates(
        grid, row++, QStringLiteral("Primario"),
        [](QWidget* p) {
            auto* button = new QuendaButton(QuendaButton::Style::primary, QStringLiteral("Inizia il ripasso"), p);
            button->setSymbol(QStringLiteral("arrow.right"));
            return button;
        },
        pending, &window);
    addStates(
        grid, row++, QStringLiteral("Discreto"),
        [](QWidget* p) {
            return new QuendaButton(QuendaButton::Style::quiet, QStringLiteral("Prova un mazzo di esempio"), p);
        },
        pending, &window);
    addStates(
        grid, row++, QStringLiteral("Scheda"),
        [&decks](QWidget* p) {
            // The card button has no text of its own; its icon and name come from child widgets in
            // its own layout.
            auto* button = new QuendaButton(QuendaButton::Style::card, {}, p);
            button->setLiftOnHover(true);
            auto* layout = new QHBoxLayout(button);
            layout->setContentsMargins(12, 12, 12, 12);
            layout->addWidget(new DeckIcon(decks[0], 32, button));
            layout->addWidget(new QLabel(decks[0].name, button), 1);
            button->setMinimumHeight(60);
            return button;
        },
        pending, &window);
    addStates(
        grid, row++, QStringLiteral("Segmentato"),
        [](QWidget* p) {
            // The segment values are 0 and 1 here, and strings in the appearance control below.
            auto* control = new QuendaSegmentedControl(
                QStringLiteral("Tipo di carta"),
                {{0, QStringLiteral("Classica"), QStringLiteral("rectangle"), QStringLiteral("Domanda e risposta")},
                 {1, QStringLiteral("Inversa"), QStringLiteral("arrow.left.arrow.right"),
                  QStringLiteral("Entrambi i versi")}},
                p);
            control->setSelection(0);
            return control;
        },
        pending, &window);
    addStates(
        grid, row++, QStringLiteral("Mazzo"),
        [&decks](QWidget* p) {
            auto* selector = new QuendaDeckSelector(p);
            selector->setDecks(decks);
            selector->setSelection(decks[1].id);
            return selector;
        },
        pending, &window);
    addStates(
        grid, row++, QStringLiteral("Contatore"),
        [](QWidget* p) {
            auto* stepper = new QuendaStepper(QStringLiteral("Nuove carte"), 0, 100, 5, p);
            stepper->setValue(20);
            return stepper;
        },
        pending, &window);
    addStates(
        grid, row++, QStringLiteral("Cursore"),
        [](QWidget* p) {
            auto* slider = new QuendaPercentageSlider(QStringLiteral("Ricordo desiderato"), 0.80, 0.95, 0.01, p);
            slider->setValue(0.90);
            return slider;
        },
        pending, &window);
    addStates(
        grid, row++, QStringLiteral("Casella"),
        [](QWidget* p) {
            auto* toggle = new QuendaToggle(QStringLiteral("Ripristina la libreria"), p);
            toggle->setChecked(true);
            return toggle;
        },
        pending, &window);
    column->addLayout(grid);

    // A second row shows controls at their extremes: the appearance choice matching the scheme, a
    // stepper at its maximum, a selector with no selection and a toggle left off.
    auto* appearance =
        new QuendaSegmentedControl(QStringLiteral("Tema"),
                                   {{"system", QStringLiteral("Come il Mac"), QStringLiteral("desktopcomputer"), {}},
                                    {"light", QStringLiteral("Chiaro"), QStringLiteral("sun.max"), {}},
                                    {"dark", QStringLiteral("Scuro"), QStringLiteral("moon"), {}}},
                                   &window);
    appearance->setSelection(scheme == QuendaTheme::Scheme::dark ? "dark" : "light");
    auto* extremes = new QHBoxLayout;
    extremes->addWidget(appearance, 2);
    auto* atMaximum = new QuendaStepper(QStringLiteral("Al massimo"), 0, 100, 5, &window);
    atMaximum->setValue(100);
    extremes->addWidget(atMaximum, 1);
    auto* empty = new QuendaDeckSelector(&window);
    empty->setDecks(decks);
    extremes->addWidget(empty, 1);
    auto* off = new QuendaToggle(QStringLiteral("Spenta"), &window);
    extremes->addWidget(off);
    column->addLayout(extremes);

    auto* pieces = new QHBoxLayout;
    auto* emptyState =
        new EmptyState(QStringLiteral("square.stack"), QStringLiteral("Il primo mazzo è tutto da scrivere"),
                       QStringLiteral("Scegli un argomento che ti interessa e raccogli le tue prime idee."), &window);
    emptyState->setFixedWidth(360);
    pieces->addWidget(emptyState);
    auto* brand = new QGridLayout;
    const bool dark = scheme == QuendaTheme::Scheme::dark;
    // The white variants of the symbol and the wordmark are used on the dark scheme; the app icons
    // are the same in both schemes.
    const std::vector<std::pair<QString, QSize>> images = {
        {dark ? "symbol-white" : "symbol", {44, 44}},
        {dark ? "wordmark-white" : "wordmark", {110, 24}},
        {"app-icon-preview", {65, 65}},
        {"app-icon", {96, 96}},
    };
    int index = 0;
    for (const auto& [name, size] : images) {
        auto* image = new BrandImage(name, &window);
        image->setFixedSize(size);
        brand->addWidget(image, 0, index, Qt::AlignCenter);
        brand->addWidget(caption(name, &window), 1, index++, Qt::AlignCenter);
    }
    pieces->addLayout(brand, 1);
    column->addLayout(pieces);

    auto* icons = new QGridLayout;
    icons->setSpacing(4);
    const QStringList symbols = Icons::symbols();
    const QColor ink = QuendaTheme::ink(scheme);
    // Icons fill rows of 30, and every ninth one (indices 0, 9, 18 and so on) is drawn in the
    // accent colour, so the accent tint is checked alongside the ink.
    for (int i = 0; i < symbols.size(); ++i) {
        auto* cell = new QLabel(&window);
        cell->setPixmap(
            Icons::pixmap(symbols[i], i % 9 == 0 ? QuendaTheme::accent(scheme) : ink, 18, window.devicePixelRatioF()));
        cell->setToolTip(symbols[i]);
        cell->setFixedSize(26, 26);
        cell->setAlignment(Qt::AlignCenter);
        icons->addWidget(cell, i / 30, i % 30);
    }
    // The row after the last icon row shows what Icons draws for a name that isn't in the set.
    // With 65 symbols, for example, icons use rows 0 to 2 and this row is 3.
    icons->addWidget(caption(QStringLiteral("sconosciuto:"), &window), symbols.size() / 30 + 1, 0, 1, 3);
    auto* unknown = new QLabel(&window);
    unknown->setPixmap(Icons::pixmap(QStringLiteral("no.such.symbol"), ink, 18, window.devicePixelRatioF()));
    icons->addWidget(unknown, symbols.size() / 30 + 1, 3);
    column->addLayout(icons);

    // The window takes at least 1240 points of width, and the height its contents ask for.
    window.resize(window.sizeHint().expandedTo(QSize(1240, 0)));
    window.show();
    window.activateWindow();
    // Processing events once after showing lets the window lay out and open before states are
    // applied.
    QApplication::processEvents();
    // Focused cells are skipped here, because only one widget can hold the focus at a time.
    for (const Pending& p : pending)
        if (p.state != State::focused)
            apply(p.widget, p.state);
    // The window gives its first widget the focus when it opens; the normal states show none.
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    // Lets the applied states reach the screen before the grab.
    settle();
    QImage sheet = window.grab().toImage();
    // Only one widget holds the focus at a time: each focused cell is drawn over the sheet in turn.
    QPainter painter(&sheet);
    for (const Pending& p : pending)
        if (p.state == State::focused) {
            // Giving this cell the focus takes it away from the cell drawn before it.
            apply(p.widget, p.state);
            settle(60);
            QWidget* cell = p.widget->parentWidget();
            // The cell is drawn at its own position within the window, so it covers exactly its
            // place on the grabbed sheet.
            painter.drawPixmap(cell->mapTo(&window, QPoint()), cell->grab());
        }
    painter.end();

    // The deck popover, open with a query typed.
    auto* selector = static_cast<QuendaDeckSelector*>(pending[20].widget);
    // Index 20 is the first control of the fifth row, the deck selector in its normal state. It is
    // enabled once more before its popover opens.
    selector->setEnabled(true);
    selector->openPopover();
    QApplication::processEvents();
    DeckSelectionPopover* popover = selector->popover();
    // Typing "i" filters the sample decks, so the picture shows a filtered list with a moved
    // highlight.
    popover->searchField()->setText(QStringLiteral("i"));
    popover->moveHighlight(1, false);
    settle();
    popover->grab().save(QDir(outDir).filePath(QStringLiteral("popover-%1.png").arg(dark ? "dark" : "light")));
    // A query that matches no sample deck name gives the no-match picture.
    popover->searchField()->setText(QStringLiteral("zzz"));
    settle();
    popover->grab().save(QDir(outDir).filePath(QStringLiteral("popover-nomatch-%1.png").arg(dark ? "dark" : "light")));
    popover->close();
    return sheet;
}

} // namespace

int main(int argc, char** argv) {
    // The application exists before the argument check, because the widgets and fonts below need
    // it.
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: controls-sheet OUTDIR\n");
        return 2;
    }
    // The display face is registered before any sheet is drawn, because the titles use it.
    Fonts::registerDisplayFace();
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    // The output folder is created if missing. If it can't be made, the first save fails and the
    // tool exits with 1.
    QDir().mkpath(outDir);
    // Light is rendered before dark. The first failed save stops the run, so the dark sheet is
    // never attempted after a failed light one.
    for (auto scheme : {QuendaTheme::Scheme::light, QuendaTheme::Scheme::dark}) {
        const QString name = scheme == QuendaTheme::Scheme::dark ? "dark" : "light";
        if (!renderSheet(outDir, scheme).save(QDir(outDir).filePath(QStringLiteral("controls-%1.png").arg(name)))) {
            std::fprintf(stderr, "could not write into %s\n", argv[1]);
            return 1;
        }
    }
    return 0;
}
