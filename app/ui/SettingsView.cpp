/*
 * Builds a scrolling settings window from three section cards placed between a header and a
 * footer, and keeps it in step with the model and the appearance controller. The constructor
 * builds every widget first. Only then does it connect the model's signals and run the update and
 * load steps once, because those steps use the stored control pointers. Appearance changes go
 * straight to the controller in both directions. The study fields are copied from the library on
 * load and are written back only by the save button. The backup status line is recomputed whenever
 * the last backup, the backup error or the palette changes.
 */
#include "app/ui/SettingsView.h"

#include "app/services/AppModel.h"
#include "app/services/DesktopServices.h"
#include "app/ui/Appearance.h"
#include "app/ui/BrandImage.h"
#include "app/ui/Divider.h"
#include "app/ui/Eyebrow.h"
#include "app/ui/Fonts.h"
#include "app/ui/QuendaButton.h"
#include "app/ui/QuendaPercentageSlider.h"
#include "app/ui/QuendaSegmentedControl.h"
#include "app/ui/QuendaStepper.h"
#include "app/ui/QuendaTheme.h"
#include "app/ui/SurfaceFrame.h"
#include "app/ui/SymbolLabel.h"
#include "app/ui/ThemedLabel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QLocale>
#include <QScrollArea>
#include <QShowEvent>
#include <QUrl>
#include <QVBoxLayout>

namespace {

/// Adds a section card to `page`: the symbol and title, above the layout it gives for the section's rows.
QVBoxLayout* addSection(QVBoxLayout* page, QWidget* parent, const QString& title, const QString& symbol) {
    // The card carries the title as its accessible name. The returned layout belongs to the card,
    // so rows added to it appear under the heading. The title label takes the spare width, which
    // keeps the symbol at the left edge.
    auto* card = new SurfaceFrame(18, parent);
    card->setAccessibleName(title);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(22, 18, 22, 20);
    layout->setSpacing(12);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(new SymbolLabel(symbol, 16, SymbolLabel::Tint::accent, card));
    heading->addWidget(new ThemedLabel(ThemedLabel::Tone::ink, Fonts::system(15, QFont::DemiBold), title, card), 1);
    layout->addLayout(heading);
    page->addWidget(card);
    return layout;
}

// Every section uses this for the explanatory text under a control, in the muted tone at 12
// points.
ThemedLabel* note(const QString& text, QWidget* parent) {
    return new ThemedLabel(ThemedLabel::Tone::muted, Fonts::system(12), text, parent);
}

} // namespace

// Delegates with the system desktop services, so only the four-argument constructor does the work.
// A caller can pass its own DesktopServices to receive the folder request instead.
SettingsView::SettingsView(AppModel& model, AppearanceController& appearance, QWidget* parent)
    : SettingsView(model, appearance, DesktopServices::system(), parent) {}

SettingsView::SettingsView(AppModel& model, AppearanceController& appearance, DesktopServices& desktop, QWidget* parent)
    : QWidget(parent, Qt::Window), m_model(model), m_appearanceController(appearance), m_desktop(desktop) {
    setWindowTitle(QStringLiteral("Impostazioni"));
    resize(590, 690);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes from control to control, and the page scrolls to each; the area itself is no stop. The
    // window opens with no control focused, so no focus ring competes with the chosen options.
    scroll->setFocusPolicy(Qt::NoFocus);
    // buildPage sets every control pointer. The connections and update calls below rely on those
    // pointers being set.
    scroll->setWidget(buildPage());
    layout->addWidget(scroll);
    setFocus(Qt::OtherFocusReason);

    // Only the study controls follow the working state. The appearance control and the backup and
    // folder buttons stay enabled throughout.
    connect(&m_model, &AppModel::isWorkingChanged, this, &SettingsView::updateWorking);
    connect(&m_model, &AppModel::lastBackupChanged, this, &SettingsView::updateBackupStatus);
    // Both backup signals share one handler, because an error and a last-backup time compete for
    // the same line.
    connect(&m_model, &AppModel::backupErrorChanged, this, &SettingsView::updateBackupStatus);
    // Runs once so the window starts in the model's current state instead of waiting for the first
    // signal. The fields are loaded here and again on each non-spontaneous show.
    updateWorking();
    updateBackupStatus();
    loadStudyFields();
}

QWidget* SettingsView::buildPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(28, 26, 28, 24);
    layout->setSpacing(16);
    layout->addWidget(buildHeader(page));
    buildAppearance(layout, page);
    buildStudy(layout, page);
    buildBackups(layout, page);
    layout->addWidget(buildFooter(page));
    // The final stretch takes any extra height, so the cards stay packed at the top when the
    // window is taller than they are.
    layout->addStretch(1);
    return page;
}

QWidget* SettingsView::buildHeader(QWidget* page) {
    auto* header = new QWidget(page);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 4);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(new Eyebrow(QStringLiteral("Quenda, al tuo ritmo"), header));
    texts->addWidget(
        new ThemedLabel(ThemedLabel::Tone::ink, Fonts::display(28), QStringLiteral("Il tuo spazio."), header));
    // The text column takes all spare width, which pushes the fixed 65-pixel icon to the right
    // edge.
    layout->addLayout(texts, 1);
    auto* icon = new BrandImage(QStringLiteral("app-icon-preview"), header);
    icon->setFixedSize(65, 65);
    icon->setAccessibleName(QStringLiteral("Quenda"));
    layout->addWidget(icon, 0, Qt::AlignVCenter);
    return header;
}

void SettingsView::buildAppearance(QVBoxLayout* layout, QWidget* page) {
    QVBoxLayout* section =
        addSection(layout, page, QStringLiteral("Aspetto"), QStringLiteral("circle.lefthalf.filled"));
    // Each option's value is the setting text of an appearance choice. Selections therefore
    // convert to and from AppearanceChoice through Appearance::settingText and
    // Appearance::choiceFromSetting.
    m_appearance = new QuendaSegmentedControl(
        QStringLiteral("Tema"),
        {{Appearance::settingText(AppearanceChoice::system),
          QStringLiteral("Come il Mac"),
          QStringLiteral("desktopcomputer"),
          {}},
         {Appearance::settingText(AppearanceChoice::light), QStringLiteral("Chiaro"), QStringLiteral("sun.max"), {}},
         {Appearance::settingText(AppearanceChoice::dark), QStringLiteral("Scuro"), QStringLiteral("moon"), {}}},
        page);
    // This is set before the connection below exists, so whatever setSelection may emit here
    // cannot reach the controller and store the choice again.
    m_appearance->setSelection(Appearance::settingText(m_appearanceController.choice()));
    // A choice takes effect at once, in every window; there is nothing to save.
    connect(m_appearance, &QuendaSegmentedControl::selectionChanged, this, [this](const QVariant& value) {
        m_appearanceController.setChoice(Appearance::choiceFromSetting(value.toString()));
    });
    // Mirrors changes that come from elsewhere, so the control keeps showing the controller's
    // current choice.
    connect(&m_appearanceController, &AppearanceController::choiceChanged, this,
            [this](AppearanceChoice choice) { m_appearance->setSelection(Appearance::settingText(choice)); });
    section->addWidget(m_appearance);
}

void SettingsView::buildStudy(QVBoxLayout* layout, QWidget* page) {
    QVBoxLayout* section = addSection(layout, page, QStringLiteral("Studio"), QStringLiteral("rectangle.on.rectangle"));
    // The stepper runs from 0 to 100 in steps of 5.
    m_newLimit = new QuendaStepper(QStringLiteral("Nuove carte al giorno"), 0, 100, 5, page);
    section->addWidget(m_newLimit);
    section->addWidget(note(QStringLiteral("Il limite riguarda soltanto le nuove carte. I ripassi già programmati "
                                           "restano disponibili."),
                            page));
    section->addWidget(new Divider(Qt::Horizontal, page));
    // The value is a fraction between 0.80 and 0.95, moved in steps of 0.01, and it is stored as
    // desiredRetention on save.
    m_retention = new QuendaPercentageSlider(QStringLiteral("Ricordo desiderato"), 0.80, 0.95, 0.01, page);
    section->addWidget(m_retention);
    section->addWidget(note(QStringLiteral("Un valore più alto richiede più ripassi. È un obiettivo del modello "
                                           "FSRS, non una garanzia. Le modifiche valgono per i prossimi ripassi."),
                            page));
    auto* save = new QuendaButton(QuendaButton::Style::primary, QStringLiteral("Salva impostazioni di studio"), page);
    // Nothing is written until this click. Unsaved edits survive only until the window is next
    // shown by the application, when showEvent reloads the fields.
    connect(save, &QuendaButton::clicked, this, &SettingsView::saveStudyFields);
    // Kept as a plain button pointer so updateWorking can enable and disable it together with the
    // study controls.
    m_save = save;
    section->addWidget(save, 0, Qt::AlignLeft);
}

void SettingsView::buildBackups(QVBoxLayout* layout, QWidget* page) {
    QVBoxLayout* section =
        addSection(layout, page, QStringLiteral("Le tue carte, sempre tue"), QStringLiteral("externaldrive"));
    section->addWidget(note(QStringLiteral("Archivio locale sul Mac. Nessun account richiesto."), page));

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    auto* exportButton = new QuendaButton(QuendaButton::Style::quiet, QStringLiteral("Esporta backup…"), page);
    auto* importButton = new QuendaButton(QuendaButton::Style::quiet, QStringLiteral("Importa…"), page);
    // Both commands are handed to the model unchanged, and their results are not handled in this
    // view.
    connect(exportButton, &QuendaButton::clicked, this, [this] { m_model.exportBackup(); });
    connect(importButton, &QuendaButton::clicked, this, [this] { m_model.importFile(); });
    buttons->addWidget(exportButton);
    buttons->addWidget(importButton);
    buttons->addStretch(1);
    section->addLayout(buttons);
    m_export = exportButton;
    m_import = importButton;

    const QString folderText = QStringLiteral("Mostra i backup automatici nel Finder");
    // The button gets no text of its own. The label laid out inside it shows the text in the link
    // colour, so the same string is set by hand as the button's accessible name.
    auto* folder = new QuendaButton(QuendaButton::Style::card, {}, page);
    auto* folderLayout = new QHBoxLayout(folder);
    folderLayout->setContentsMargins(0, 2, 0, 2);
    QLabel* folderLabel = new ThemedLabel(ThemedLabel::Tone::ink, Fonts::system(13, QFont::Medium), folderText, folder);
    folderLabel->setForegroundRole(QPalette::Link);
    folderLabel->setWordWrap(false);
    folderLayout->addWidget(folderLabel);
    folder->setAccessibleName(folderText);
    connect(folder, &QuendaButton::clicked, this,
            [this] { m_desktop.openUrl(QUrl::fromLocalFile(m_model.backupDirectory())); });
    m_backupFolder = folder;
    section->addWidget(folder, 0, Qt::AlignLeft);

    // Starts empty; updateBackupStatus fills it, hides or shows it, and colours it.
    m_backupStatus = new QLabel(page);
    m_backupStatus->setFont(Fonts::system(12));
    // Plain text, so an error message containing markup characters is shown literally.
    m_backupStatus->setTextFormat(Qt::PlainText);
    m_backupStatus->setWordWrap(true);
    section->addWidget(m_backupStatus);
    section->addWidget(note(QStringLiteral("I backup automatici restano su questo Mac. Esporta una copia su un altro "
                                           "disco per proteggerla anche dalla perdita del computer."),
                            page));
}

QWidget* SettingsView::buildFooter(QWidget* page) {
    auto* footer = new QWidget(page);
    auto* layout = new QHBoxLayout(footer);
    layout->setContentsMargins(4, 4, 4, 0);
    // The text comes from the application's version string and is fixed when the footer is built.
    m_version = new ThemedLabel(ThemedLabel::Tone::muted, Fonts::system(11),
                                versionLabel(QCoreApplication::applicationVersion()), footer);
    m_version->setWordWrap(false);
    layout->addWidget(m_version);
    layout->addStretch(1);
    auto* motto = new ThemedLabel(ThemedLabel::Tone::muted, Fonts::system(11),
                                  QStringLiteral("Quello che impari, resta."), footer);
    motto->setWordWrap(false);
    layout->addWidget(motto);
    return footer;
}

// raise and activateWindow after show bring an already open window to the front and make it the
// active window. For a hidden window, show is what opens it.
void SettingsView::present() {
    show();
    raise();
    activateWindow();
}

QString SettingsView::versionLabel(const QString& version) {
    // An empty string means no application version was set, so the label names a development build
    // instead of adding a version and " · Alpha".
    if (version.isEmpty())
        return QStringLiteral("Quenda · Sviluppo");
    return QStringLiteral("Quenda ") + version + QStringLiteral(" · Alpha");
}

void SettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Un-minimising also shows the window; only a fresh opening reloads the fields and drops unsaved edits.
    if (!event->spontaneous())
        loadStudyFields();
}

void SettingsView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The status colour is taken from the theme for the current scheme, so a switch between light
    // and dark must pick it again.
    if (event->type() == QEvent::PaletteChange)
        updateBackupStatus();
}

void SettingsView::loadStudyFields() {
    // Reads the model's stored preferences each time, overwriting whatever the controls currently
    // hold. The stored daily limit is cast to int for the stepper.
    const StudyPreferences& preferences = m_model.library().preferences;
    m_newLimit->setValue(int(preferences.dailyNewLimit));
    m_retention->setValue(preferences.desiredRetention);
}

void SettingsView::saveStudyFields() {
    // Both values are read from the controls at the moment of the click.
    const StudyPreferences preferences{.dailyNewLimit = m_newLimit->value(), .desiredRetention = m_retention->value()};
    // The continuation runs with this window as its context. The toast appears only when the save
    // ran and the model then reports no error message.
    m_model.savePreferences(preferences).then(this, [this](bool ran) {
        if (ran && !m_model.errorMessage())
            m_model.notify(QStringLiteral("Impostazioni salvate"));
    });
}

void SettingsView::updateWorking() {
    // One flag drives all three study widgets, so no second save can be clicked while the model is
    // busy.
    const bool idle = !m_model.isWorking();
    m_newLimit->setEnabled(idle);
    m_retention->setEnabled(idle);
    m_save->setEnabled(idle);
}

void SettingsView::updateBackupStatus() {
    // The scheme comes from this window's palette, so the colours match whichever of light or dark
    // is currently shown.
    const QuendaTheme::Scheme scheme = QuendaTheme::scheme(palette());
    QString text;
    QColor color = QuendaTheme::muted(scheme);
    // An error takes precedence: while the model reports one, the last backup time is not shown,
    // even if it exists.
    if (const std::optional<QString>& error = m_model.backupError()) {
        text = QStringLiteral("Backup non riuscito: ") + *error;
        color = QuendaTheme::systemRed(scheme);
    } else if (const std::optional<Instant>& date = m_model.lastBackup()) {
        // Milliseconds since the Unix epoch are converted in the time zone of the model's clock,
        // so the shown time follows that clock.
        const QDateTime time =
            QDateTime::fromMSecsSinceEpoch(qint64(date->unixMilliseconds()), m_model.clock().timeZone());
        // Formatted with the Italian locale: day without a leading zero, abbreviated month name,
        // four-digit year, and 24-hour time.
        text = QStringLiteral("Ultimo backup: ") +
               QLocale(QLocale::Italian, QLocale::Italy).toString(time, QStringLiteral("d MMM yyyy, HH:mm"));
    }
    m_backupStatus->setText(text);
    // With neither an error nor a backup, the text stays empty and the line is hidden, so it takes
    // no room in the card.
    m_backupStatus->setVisible(!text.isEmpty());
    // Only WindowText changes, in a copy of the window palette. It is set to muted normally, or to
    // red for an error. Because the label gets its own palette this way, a palette change must run
    // this again.
    QPalette themed = palette();
    themed.setColor(QPalette::WindowText, color);
    m_backupStatus->setPalette(themed);
}
