/*
 * The Today page stacks a hero (date, title, subtitle, app image), an onboarding block and a study
 * block, all built once in the constructor. refresh then fills their texts and switches parts on
 * and off from the AppModel's library, queue and counters: onboarding appears only with no decks,
 * the study block only with decks. Button clicks become the page's signals, except the
 * example-deck button, which calls the model directly. Apart from that button's enabled state,
 * which follows isWorkingChanged, nothing updates until refresh is called again; the constructor
 * calls it once. The const accessors read back the shown texts and visibility.
 */
#include "app/ui/TodayPage.h"

#include "app/services/AppModel.h"
#include "app/ui/BrandImage.h"
#include "app/ui/DeckGrid.h"
#include "app/ui/Eyebrow.h"
#include "app/ui/Fonts.h"
#include "app/ui/LibraryFigures.h"
#include "app/ui/QuendaButton.h"
#include "app/ui/SurfaceFrame.h"
#include "app/ui/SymbolLabel.h"
#include "app/ui/ThemedLabel.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>

namespace {

// Only the first four decks, in library order, reach the grid; "Vedi tutti" asks for the rest.
constexpr int shownDecks = 4;

} // namespace

TodayPage::TodayPage(AppModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(36, 30, 36, 40);
    layout->setSpacing(28);
    layout->addWidget(buildHero());
    m_onboarding = buildOnboarding();
    layout->addWidget(m_onboarding);
    // buildStudy assigns m_grid, the banner labels and the three metric labels, so refresh may
    // only run after it.
    m_study = buildStudy();
    layout->addWidget(m_study);
    layout->addStretch(1);
    // This keeps the example button disabled while the model reports it is working, also between
    // refreshes.
    connect(&m_model, &AppModel::isWorkingChanged, this, [this] { m_exampleDeck->setEnabled(!m_model.isWorking()); });
    refresh();
}

QWidget* TodayPage::buildHero() {
    auto* hero = new QWidget(this);
    auto* layout = new QHBoxLayout(hero);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(24);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(10);
    m_date = new ThemedLabel(ThemedLabel::Tone::muted, Fonts::system(13, QFont::DemiBold), {}, hero);
    m_title = new ThemedLabel(ThemedLabel::Tone::ink, Fonts::display(34), {}, hero);
    m_subtitle = new ThemedLabel(ThemedLabel::Tone::muted, Fonts::system(15), {}, hero);
    m_subtitle->setWordWrap(true);
    texts->addWidget(m_date);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    layout->addLayout(texts, 1);
    // refresh shows this image only while the library has no notes.
    m_appIcon = new BrandImage(QStringLiteral("app-icon-preview"), hero);
    m_appIcon->setFixedSize(132, 132);
    m_appIcon->setAccessibleName(QStringLiteral("Quenda"));
    layout->addWidget(m_appIcon, 0, Qt::AlignVCenter);
    return hero;
}

QWidget* TodayPage::buildOnboarding() {
    auto* onboarding = new QWidget(this);
    auto* layout = new QVBoxLayout(onboarding);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(28);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_firstDeck = new QuendaButton(QuendaButton::Style::primary, QStringLiteral("Crea il tuo primo mazzo"), onboarding);
    m_firstDeck->setSymbol(QStringLiteral("plus"));
    m_exampleDeck =
        new QuendaButton(QuendaButton::Style::quiet, QStringLiteral("Prova un mazzo di esempio"), onboarding);
    connect(m_firstDeck, &QuendaButton::clicked, this, &TodayPage::newDeckRequested);
    // The example deck goes straight to the model instead of through a signal; refresh later
    // reflects its result.
    connect(m_exampleDeck, &QuendaButton::clicked, this, [this] { m_model.addExampleDeck(); });
    buttons->addWidget(m_firstDeck);
    buttons->addWidget(m_exampleDeck);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    auto* steps = new QHBoxLayout;
    steps->setSpacing(18);
    steps->addWidget(buildStep(QStringLiteral("lightbulb"), QStringLiteral("Cattura un’idea"),
                               QStringLiteral("Una domanda chiara.\nUna risposta che conta.")));
    steps->addWidget(buildStep(QStringLiteral("brain.head.profile"), QStringLiteral("Mettiti alla prova"),
                               QStringLiteral("Prova a ricordare,\npoi scopri la risposta.")));
    steps->addWidget(buildStep(QStringLiteral("calendar"), QStringLiteral("Ritrovati nel tempo"),
                               QStringLiteral("Ogni ripasso prepara\nil momento del prossimo.")));
    layout->addLayout(steps);

    auto* promise = new QHBoxLayout;
    promise->setSpacing(8);
    promise->addWidget(new SymbolLabel(QStringLiteral("externaldrive"), 15, SymbolLabel::Tint::muted, onboarding));
    // The line takes the row's width; a wrapping label left to its own hint breaks it in two.
    promise->addWidget(new ThemedLabel(ThemedLabel::Tone::muted, Fonts::system(12),
                                       QStringLiteral("Le tue carte restano qui. Puoi esportarle quando vuoi."),
                                       onboarding),
                       1);
    layout->addLayout(promise);
    return onboarding;
}

QWidget* TodayPage::buildStep(const QString& symbol, const QString& title, const QString& text) {
    // One onboarding tile: an accent symbol, a bold title and a muted two-line text, with a
    // stretch below that pushes the content to the top.
    auto* step = new SurfaceFrame(18, this);
    auto* layout = new QVBoxLayout(step);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(8);
    layout->addWidget(new SymbolLabel(symbol, 22, SymbolLabel::Tint::accent, step));
    layout->addSpacing(4);
    layout->addWidget(new ThemedLabel(ThemedLabel::Tone::ink, Fonts::system(14, QFont::DemiBold), title, step));
    layout->addWidget(new ThemedLabel(ThemedLabel::Tone::muted, Fonts::system(12), text, step));
    layout->addStretch(1);
    // The tile carries its title as its accessible name, so assistive tools announce the tile as a
    // whole.
    step->setAccessibleName(title);
    return step;
}

QWidget* TodayPage::buildStudy() {
    auto* study = new QWidget(this);
    auto* layout = new QVBoxLayout(study);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* banner = new SurfaceFrame(22, study);
    auto* bannerLayout = new QHBoxLayout(banner);
    bannerLayout->setContentsMargins(28, 26, 28, 26);
    bannerLayout->setSpacing(20);
    auto* bannerTexts = new QVBoxLayout;
    bannerTexts->setSpacing(8);
    m_bannerEyebrow = new Eyebrow({}, banner);
    m_bannerTitle = new ThemedLabel(ThemedLabel::Tone::ink, Fonts::display(24), {}, banner);
    m_bannerDetail = new ThemedLabel(ThemedLabel::Tone::muted, Fonts::system(13), {}, banner);
    m_bannerDetail->setWordWrap(true);
    bannerTexts->addWidget(m_bannerEyebrow);
    bannerTexts->addWidget(m_bannerTitle);
    bannerTexts->addWidget(m_bannerDetail);
    bannerLayout->addLayout(bannerTexts, 1);
    m_start = new QuendaButton(QuendaButton::Style::primary, QStringLiteral("Inizia il ripasso"), banner);
    m_start->setSymbol(QStringLiteral("arrow.right"));
    connect(m_start, &QuendaButton::clicked, this, &TodayPage::startReviewRequested);
    bannerLayout->addWidget(m_start, 0, Qt::AlignVCenter);
    layout->addWidget(banner);
    layout->addSpacing(18);

    auto* metrics = new QHBoxLayout;
    metrics->setSpacing(18);
    // Each buildMetric call stores its value label into the member passed by reference, which is
    // how m_reviewsToday, m_due and m_new get set.
    metrics->addWidget(buildMetric(QStringLiteral("Ripassi di oggi"), QStringLiteral("checkmark.circle"),
                                   QStringLiteral("Un passo alla volta"), m_reviewsToday));
    metrics->addWidget(buildMetric(QStringLiteral("Da ripassare"), QStringLiteral("clock"),
                                   QStringLiteral("Carte già incontrate"), m_due));
    metrics->addWidget(buildMetric(QStringLiteral("Da scoprire"), QStringLiteral("sparkles"),
                                   QStringLiteral("Nella tua libreria"), m_new));
    layout->addLayout(metrics);
    layout->addSpacing(34);

    auto* section = new QHBoxLayout;
    section->addWidget(new ThemedLabel(ThemedLabel::Tone::ink, Fonts::system(17, QFont::DemiBold),
                                       QStringLiteral("I tuoi mazzi"), study),
                       1);
    // The button has no text of its own; a child label in its layout shows the text, so the
    // accessible name is set on the button separately.
    m_seeAll = new QuendaButton(QuendaButton::Style::card, {}, study);
    auto* seeAllLayout = new QHBoxLayout(m_seeAll);
    seeAllLayout->setContentsMargins(4, 2, 4, 2);
    QLabel* seeAllText = new ThemedLabel(ThemedLabel::Tone::ink, Fonts::system(13, QFont::Medium),
                                         QStringLiteral("Vedi tutti →"), m_seeAll);
    // The Link foreground role makes the label draw in the palette's link colour rather than the
    // WindowText colour its tone sets.
    seeAllText->setForegroundRole(QPalette::Link);
    seeAllLayout->addWidget(seeAllText);
    m_seeAll->setAccessibleName(QStringLiteral("Vedi tutti"));
    connect(m_seeAll, &QuendaButton::clicked, this, &TodayPage::libraryRequested);
    section->addWidget(m_seeAll);
    layout->addLayout(section);
    layout->addSpacing(14);

    m_grid = new DeckGrid(study);
    connect(m_grid, &DeckGrid::deckChosen, this, &TodayPage::deckChosen);
    layout->addWidget(m_grid);
    return study;
}

// `value` is an out parameter: the figure label created here is written into it for refresh to
// fill.
QWidget* TodayPage::buildMetric(const QString& label, const QString& symbol, const QString& caption, QLabel*& value) {
    auto* tile = new SurfaceFrame(18, this);
    auto* layout = new QVBoxLayout(tile);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(6);
    auto* top = new QHBoxLayout;
    top->addWidget(new Eyebrow(label, tile), 1);
    top->addWidget(new SymbolLabel(symbol, 16, SymbolLabel::Tint::accent, tile));
    layout->addLayout(top);
    QFont figure = Fonts::system(30, QFont::Medium);
    // The style hint steers font matching toward a sans-serif face should the chosen family not be
    // found.
    figure.setStyleHint(QFont::SansSerif);
    value = new ThemedLabel(ThemedLabel::Tone::ink, figure, {}, tile);
    layout->addWidget(value);
    layout->addWidget(new ThemedLabel(ThemedLabel::Tone::muted, Fonts::system(12), caption, tile));
    tile->setAccessibleName(label);
    return tile;
}

void TodayPage::refresh() {
    const LibrarySnapshot& library = m_model.library();
    const bool noNotes = library.notes.isEmpty();
    // The model's current date is converted in the clock's time zone, so the weekday shown follows
    // that zone rather than the machine's.
    const QDateTime now =
        QDateTime::fromMSecsSinceEpoch(qint64(m_model.currentDate().unixMilliseconds()), m_model.clock().timeZone());
    // The Italian locale is fixed whatever the system locale is; the pattern gives the full
    // weekday, the day without padding and the full month name.
    m_date->setText(QLocale(QLocale::Italian, QLocale::Italy).toString(now.date(), QStringLiteral("dddd d MMMM")));
    m_title->setText(noNotes ? QStringLiteral("Fai spazio a ciò\nche vuoi ricordare.")
                             : QStringLiteral("Un’idea alla volta."));
    m_subtitle->setText(
        noNotes ? QStringLiteral("Crea le tue flashcard. Quenda trova il momento\ngiusto per tornarci sopra.")
                : QStringLiteral("Un piccolo ripasso oggi. Qualcosa in più che resta domani."));
    // Notes decide the hero while decks decide the blocks: with decks but no notes, the study
    // block shows under the first-run hero texts and image.
    m_appIcon->setVisible(noNotes);

    const bool noDecks = library.decks.isEmpty();
    m_onboarding->setVisible(noDecks);
    m_exampleDeck->setEnabled(!m_model.isWorking());
    m_study->setVisible(!noDecks);
    // With no decks the study widgets keep whatever they showed before, hidden.
    if (noDecks)
        return;

    const qsizetype ready = m_model.queue().size();
    if (ready >= 1) {
        m_bannerEyebrow->setEyebrowText(QStringLiteral("Il prossimo piccolo passo"));
        // One ready card reads "1 carta ti aspetta."; five read "5 carte ti aspettano.".
        m_bannerTitle->setText(QStringLiteral("%1 %2").arg(ready).arg(
            ready == 1 ? QStringLiteral("carta ti aspetta.") : QStringLiteral("carte ti aspettano.")));
        m_bannerDetail->setText(QStringLiteral("Ritagliati un momento. Al resto pensa Quenda."));
    } else {
        m_bannerEyebrow->setEyebrowText(QStringLiteral("Il tuo ritmo"));
        m_bannerTitle->setText(QStringLiteral("Puoi prenderti una pausa."));
        // With nothing ready, the detail line becomes the next-review text from LibraryFigures,
        // and the start button is hidden below.
        m_bannerDetail->setText(LibraryFigures::nextReviewText(m_model));
    }
    m_start->setVisible(ready >= 1);

    m_reviewsToday->setText(QString::number(m_model.reviewsToday().size()));
    m_due->setText(QString::number(m_model.dueCount()));
    m_new->setText(QString::number(m_model.newCount()));
    // mid returns fewer decks when the library has fewer than four: two decks give a grid of two.
    m_grid->setDecks(library.decks.mid(0, shownDecks), m_model);
}

QString TodayPage::dateText() const {
    return m_date->text();
}

QString TodayPage::title() const {
    return m_title->text();
}

QString TodayPage::subtitle() const {
    return m_subtitle->text();
}

// isHidden reports the page's own choice even while the page itself is off screen, where isVisible
// would say false.
bool TodayPage::showsBrandImage() const {
    return !m_appIcon->isHidden();
}

bool TodayPage::showsOnboarding() const {
    return !m_onboarding->isHidden();
}

QString TodayPage::bannerEyebrow() const {
    return m_bannerEyebrow->text();
}

QString TodayPage::bannerTitle() const {
    return m_bannerTitle->text();
}

QString TodayPage::bannerDetail() const {
    return m_bannerDetail->text();
}

QStringList TodayPage::metricValues() const {
    return {m_reviewsToday->text(), m_due->text(), m_new->text()};
}
