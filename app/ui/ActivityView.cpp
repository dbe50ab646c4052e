/*
 * Builds the activity page's widgets once and refills their texts from the model in refresh.
 * Construction creates the header, three figure tiles, the week card with its chart and the empty
 * card, and keeps pointers to the labels it later rewrites. refresh reads the model's reviews by
 * reference, computes the figures through ActivityFigures and writes them out. Refreshes run at
 * construction and on each showing, and on library or date changes only while the page is visible.
 */
#include "app/ui/ActivityView.h"

#include "app/services/AppModel.h"
#include "app/ui/ActivityFigures.h"
#include "app/ui/Eyebrow.h"
#include "app/ui/Fonts.h"
#include "app/ui/SurfaceFrame.h"
#include "app/ui/SymbolLabel.h"
#include "app/ui/ThemedLabel.h"
#include "app/ui/WeekChart.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QVBoxLayout>

namespace {

// The tile titles also serve as the keys of tileValue, which compares against these same strings.
const QString totalReviewsTitle = QStringLiteral("Ripassi totali");
const QString cardsEncounteredTitle = QStringLiteral("Carte incontrate");
const QString rememberedTitle = QStringLiteral("Risposte ricordate");

// Digits grouped the Italian way: 12345 becomes 12.345.
QString grouped(qsizetype count) {
    return QLocale(QLocale::Italian, QLocale::Italy).toString(qint64(count));
}

} // namespace

ActivityView::ActivityView(AppModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(36, 30, 36, 40);
    layout->setSpacing(24);
    layout->addWidget(buildHeader());
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(16);
    // Each call stores the tile's value label into the named member, so the members are set before
    // refresh below needs them.
    tiles->addWidget(buildTile(totalReviewsTitle, QStringLiteral("Valutazioni registrate"), m_totalReviews), 1);
    tiles->addWidget(buildTile(cardsEncounteredTitle, QStringLiteral("Almeno un ripasso"), m_cardsEncountered), 1);
    tiles->addWidget(buildTile(rememberedTitle, QStringLiteral("Difficile, Bene o Facile"), m_remembered), 1);
    layout->addLayout(tiles);
    layout->addWidget(buildWeek());
    m_emptyCard = buildEmptyCard();
    layout->addWidget(m_emptyCard);
    layout->addStretch(1);
    // Hidden, the page waits for its next showing: a long history then costs nothing during reviews.
    const auto refreshIfShown = [this] {
        if (isVisible())
            refresh();
    };
    connect(&m_model, &AppModel::libraryChanged, this, refreshIfShown);
    connect(&m_model, &AppModel::currentDateChanged, this, refreshIfShown);
    // Runs last, once every label, the chart and the empty card exist; it fills the texts even
    // before the first showing.
    refresh();
}

QWidget* ActivityView::buildHeader() {
    auto* header = new QWidget(this);
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new Eyebrow(QStringLiteral("I piccoli passi contano"), header));
    layout->addWidget(new ThemedLabel(ThemedLabel::Tone::ink, Fonts::display(30),
                                      QStringLiteral("Quello che stai costruendo."), header));
    layout->addWidget(new ThemedLabel(ThemedLabel::Tone::muted, Fonts::system(15),
                                      QStringLiteral("Un po’ di prospettiva sul tuo studio, senza fretta."), header));
    return header;
}

// Returns the tile and hands back its value label through value, left empty until refresh sets it.
QWidget* ActivityView::buildTile(const QString& title, const QString& detail, QLabel*& value) {
    auto* tile = new SurfaceFrame(18, this);
    auto* layout = new QVBoxLayout(tile);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(6);
    layout->addWidget(new Eyebrow(title, tile));
    value = new ThemedLabel(ThemedLabel::Tone::ink, Fonts::system(30, QFont::Medium), {}, tile);
    layout->addWidget(value);
    layout->addWidget(new ThemedLabel(ThemedLabel::Tone::muted, Fonts::system(12), detail, tile));
    tile->setAccessibleName(title);
    return tile;
}

QWidget* ActivityView::buildWeek() {
    auto* card = new SurfaceFrame(22, this);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(24, 22, 24, 22);
    layout->setSpacing(16);
    auto* title = new QHBoxLayout;
    title->addWidget(new ThemedLabel(ThemedLabel::Tone::ink, Fonts::system(17, QFont::DemiBold),
                                     QStringLiteral("Gli ultimi sette giorni"), card),
                     1);
    // The week total is rewritten by refresh and read back by weekTotal.
    m_weekTotal = new ThemedLabel(ThemedLabel::Tone::muted, Fonts::system(13, QFont::Medium), {}, card);
    m_weekTotal->setWordWrap(false);
    title->addWidget(m_weekTotal);
    layout->addLayout(title);
    m_chart = new WeekChart(card);
    layout->addWidget(m_chart);
    layout->addWidget(new ThemedLabel(
        ThemedLabel::Tone::muted, Fonts::system(12),
        QStringLiteral(
            "Ogni valutazione conta come un ripasso, anche sulla stessa carta. Gli annullamenti sono esclusi."),
        card));
    return card;
}

QWidget* ActivityView::buildEmptyCard() {
    auto* card = new SurfaceFrame(22, this);
    auto* layout = new QHBoxLayout(card);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(16);
    layout->addWidget(new SymbolLabel(QStringLiteral("leaf"), 26, SymbolLabel::Tint::green, card), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(new ThemedLabel(ThemedLabel::Tone::ink, Fonts::system(15, QFont::DemiBold),
                                     QStringLiteral("Il tuo percorso comincia con una carta."), card));
    texts->addWidget(new ThemedLabel(ThemedLabel::Tone::muted, Fonts::system(13),
                                     QStringLiteral("Qui compariranno i tuoi progressi dopo il primo ripasso."), card));
    layout->addLayout(texts, 1);
    return card;
}

// Compares with the same constants the constructor gave buildTile, so each title maps to the label
// built for it.
QString ActivityView::tileValue(const QString& title) const {
    if (title == totalReviewsTitle)
        return m_totalReviews->text();
    if (title == cardsEncounteredTitle)
        return m_cardsEncountered->text();
    if (title == rememberedTitle)
        return m_remembered->text();
    return {};
}

void ActivityView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Catches up on changes ignored while hidden, since refreshIfShown does nothing then.
    refresh();
}

QString ActivityView::weekTotal() const {
    return m_weekTotal->text();
}

void ActivityView::refresh() {
    // Taken by reference, so a long history is not copied; standing is computed once and serves
    // both the total tile and the empty card.
    const QList<ReviewEvent>& reviews = m_model.library().reviews;
    const qsizetype standing = ActivityFigures::standingCount(reviews);
    m_totalReviews->setText(grouped(standing));
    m_cardsEncountered->setText(grouped(ActivityFigures::cardsEncountered(m_model.library())));
    m_remembered->setText(ActivityFigures::rememberedText(reviews));
    // The model's current date is the now of the week, read in the clock's zone.
    const QList<ActivityDay> week = ActivityFigures::week(reviews, m_model.currentDate(), m_model.clock().timeZone());
    qsizetype total = 0;
    for (const ActivityDay& day : week)
        total += day.count;
    // The sum of the seven bars, formatted by QString::arg and so without the tiles' Italian
    // grouping: 1234 shows as "1234 ripassi".
    m_weekTotal->setText(QStringLiteral("%1 ripassi").arg(total));
    m_chart->setDays(week);
    // The empty card shows exactly while no review stands, that is, when the total tile reads 0.
    m_emptyCard->setVisible(standing == 0);
}
