/*
 * Builds the import sheet for an ImportRequest. It shows an eyebrow, the title, the elided file
 * name, a panel of deck, note and card counts, and an explanation. Backups also get a restore
 * toggle. The footer holds cancel, an indefinite busy bar and the primary button. The primary
 * button either adds the package or, for a checked restore, first asks through a confirmation
 * alert; both paths end in apply. apply calls the model and accepts only when the import succeeds
 * while the sheet is still shown. updatePrimary keeps the button's title and enabled state, and
 * the busy bar, in step with the toggle and the model's isWorking.
 */
#include "app/ui/ImportPreview.h"

#include "app/ui/Alerts.h"
#include "app/ui/Eyebrow.h"
#include "app/ui/Fonts.h"
#include "app/ui/QuendaButton.h"
#include "app/ui/QuendaToggle.h"
#include "app/ui/SurfaceFrame.h"
#include "app/ui/ThemedLabel.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QMessageBox>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 535;
constexpr int kMargin = 32;
// 535 − 2 × 32 = 471 pixels, the width the file name is elided to.
constexpr int kContentWidth = kWidth - 2 * kMargin;

} // namespace

ImportPreview::ImportPreview(AppModel& model, ImportRequest request, QWidget* parent)
    : SheetDialog(kWidth, parent), m_model(model), m_request(std::move(request)) {
    setWindowTitle(QStringLiteral("Importa"));
    const bool backup = m_request.package.kind == PackageKind::backup;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kMargin, 30, kMargin, 26);
    column->setSpacing(8);
    m_eyebrow = new Eyebrow(backup ? QStringLiteral("Backup trovato") : QStringLiteral("Pronto da importare"), this);
    column->addWidget(m_eyebrow);
    auto* title =
        new ThemedLabel(ThemedLabel::Tone::ink, Fonts::display(27), QStringLiteral("Diamo spazio a nuove idee."), this);
    title->setWordWrap(false);
    column->addWidget(title);
    m_filename = new ThemedLabel(ThemedLabel::Tone::muted, Fonts::system(13), {}, this);
    m_filename->setWordWrap(false);
    // A long name is elided in the middle, keeping its extension, rather than widening the sheet.
    m_filename->setText(m_filename->fontMetrics().elidedText(m_request.filename, Qt::ElideMiddle, kContentWidth));
    m_filename->setToolTip(m_request.filename);
    m_filename->setAccessibleName(m_request.filename);
    column->addWidget(m_filename);
    column->addSpacing(10);
    column->addWidget(buildCounts());
    column->addSpacing(6);
    column->addWidget(new ThemedLabel(ThemedLabel::Tone::muted, Fonts::system(13),
                                      QStringLiteral("Le carte già presenti mantengono contenuti e progressi. Le "
                                                     "nuove carte ripartono da zero."),
                                      this));
    if (backup)
        buildRestore(column);
    column->addSpacing(14);
    column->addWidget(buildFooter());

    // Any change in the model's busy state, whoever started the work, re-enables or disables the
    // primary button and shows or hides the bar.
    connect(&m_model, &AppModel::isWorkingChanged, this, &ImportPreview::updatePrimary);
    updatePrimary();
    // No control starts with the focus: neither button is the default, and Tab reaches them all.
    setFocus(Qt::OtherFocusReason);
    // Paragraphs wrap: the sheet is as tall as its layout at the sheet's width.
    setFixedHeight(column->totalHeightForWidth(kWidth));
}

QWidget* ImportPreview::buildCounts() {
    auto* panel = new SurfaceFrame(16, this);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(12);
    const LibrarySnapshot& snapshot = m_request.package.snapshot;
    // QLocale() uses the default locale, so large counts are formatted with that locale's digit
    // grouping.
    const QLocale locale;
    const std::pair<qsizetype, QString> figures[] = {{snapshot.decks.size(), QStringLiteral("Mazzi")},
                                                     {snapshot.notes.size(), QStringLiteral("Contenuti")},
                                                     {snapshot.cards.size(), QStringLiteral("Carte")}};
    for (const auto& [count, caption] : figures) {
        auto* figure = new QVBoxLayout;
        figure->setSpacing(2);
        QFont numberFont = Fonts::system(26, QFont::Medium);
        numberFont.setStyleHint(QFont::SansSerif);
        auto* number = new ThemedLabel(ThemedLabel::Tone::ink, numberFont, locale.toString(qlonglong(count)), panel);
        number->setWordWrap(false);
        // The accessible name pairs the caption with the number, for example "Carte: 12", so the
        // number is not read without context.
        number->setAccessibleName(caption + QStringLiteral(": ") + number->text());
        auto* label = new ThemedLabel(ThemedLabel::Tone::muted, Fonts::system(12), caption, panel);
        label->setWordWrap(false);
        figure->addWidget(number);
        figure->addWidget(label);
        layout->addLayout(figure, 1);
        m_counts.append(number);
    }
    return panel;
}

void ImportPreview::buildRestore(QVBoxLayout* layout) {
    layout->addSpacing(8);
    m_restore = new QuendaToggle(QStringLiteral("Ripristina l’intera libreria da questo backup"), this);
    layout->addWidget(m_restore);
    m_restoreDetail = new ThemedLabel(ThemedLabel::Tone::muted, Fonts::system(12),
                                      QStringLiteral("Sostituisce la libreria attuale e recupera anche i progressi. "
                                                     "Prima verrà salvata una copia di sicurezza."),
                                      this);
    m_restoreDetail->setContentsMargins(32, 0, 0, 0);
    m_restoreDetail->hide();
    layout->addWidget(m_restoreDetail);
    // The lambda captures the column layout. activate recomputes it after the detail's visibility
    // changes, so totalHeightForWidth gives the new height and the sheet's fixed height grows or
    // shrinks with it.
    connect(m_restore, &QAbstractButton::toggled, this, [this, layout](bool on) {
        m_restoreDetail->setVisible(on);
        updatePrimary();
        layout->activate();
        setFixedHeight(layout->totalHeightForWidth(kWidth));
    });
}

QWidget* ImportPreview::buildFooter() {
    auto* footer = new QWidget(this);
    auto* layout = new QHBoxLayout(footer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    auto* cancel = new QuendaButton(QuendaButton::Style::quiet, QStringLiteral("Annulla"), footer);
    auto* primary = new QuendaButton(QuendaButton::Style::primary, QStringLiteral("Aggiungi alla libreria"), footer);
    // The model tells neither how far the file work has come nor how to stop it: a bar without an end.
    m_busy = new QProgressBar(footer);
    // A 0–0 range makes QProgressBar show a busy animation instead of a fraction.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedSize(110, 5);
    m_busy->setAccessibleName(QStringLiteral("Importazione in corso"));
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    // One button serves both paths: a checked restore goes through the confirmation, otherwise the
    // package is added without replacing.
    connect(primary, &QAbstractButton::clicked, this, [this] {
        if (restoring())
            confirmRestore();
        else
            apply(false);
    });
    layout->addWidget(cancel);
    layout->addStretch(1);
    layout->addWidget(m_busy);
    layout->addWidget(primary);
    m_cancel = cancel;
    m_primary = primary;
    return footer;
}

bool ImportPreview::restoring() const {
    // The null check covers sheets without a restore toggle, which only backups get.
    return m_restore && m_restore->isChecked();
}

QStringList ImportPreview::counts() const {
    QStringList texts;
    for (const QLabel* count : m_counts)
        texts.append(count->text());
    return texts;
}

void ImportPreview::updatePrimary() {
    const QString title = restoring() ? QStringLiteral("Ripristina backup…") : QStringLiteral("Aggiungi alla libreria");
    m_primary->setText(title);
    m_primary->setAccessibleName(title);
    // The two titles differ in length, so the layout must measure the button again.
    m_primary->updateGeometry();
    m_primary->setEnabled(!m_model.isWorking());
    m_busy->setVisible(m_model.isWorking());
}

void ImportPreview::confirmRestore() {
    // The choice arrives through the callback; only a confirmed answer calls apply with replace
    // set.
    m_confirmation = Alerts::confirmDeletion(this, QStringLiteral("Sostituire la libreria attuale?"),
                                             QStringLiteral("Verrà ripristinato il contenuto del backup selezionato."),
                                             QStringLiteral("Ripristina"), [this](bool confirmed) {
                                                 if (confirmed)
                                                     apply(true);
                                             });
    m_confirmation->open();
}

void ImportPreview::apply(bool replace) {
    // While the model is working the call does nothing. This also covers a confirmation accepted
    // after work has begun.
    if (m_model.isWorking())
        return;
    // A refusal or failure keeps the sheet as it is; the model's alert tells why.
    m_model.applyImport(m_request, replace).then(this, [this](bool imported) {
        if (imported && isVisible())
            accept();
    });
}
