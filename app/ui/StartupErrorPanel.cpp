/*
 * Builds a centred error panel: a muted drive-warning symbol, a fixed title, a wrapping and
 * selectable reason, and two buttons side by side. The panel's signals pass on the two buttons'
 * clicks, and setMessage and message only write and read the reason label's text.
 */
#include "app/ui/StartupErrorPanel.h"

#include "app/ui/Fonts.h"
#include "app/ui/QuendaButton.h"
#include "app/ui/SymbolLabel.h"
#include "app/ui/ThemedLabel.h"

#include <QHBoxLayout>
#include <QLabel>

// All three members are created in the initializer list with this panel as parent, so the layout
// below only places them and Qt's parent ownership deletes them.
StartupErrorPanel::StartupErrorPanel(QWidget* parent)
    : QWidget(parent), m_message(new ThemedLabel(ThemedLabel::Tone::muted, Fonts::system(14), {}, this)),
      m_retry(new QuendaButton(QuendaButton::Style::primary, QStringLiteral("Riprova"), this)),
      m_showFiles(new QuendaButton(QuendaButton::Style::quiet, QStringLiteral("Mostra i file della libreria"), this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(120, 48, 120, 48);
    layout->setSpacing(14);
    layout->addStretch(1);
    layout->addWidget(
        new SymbolLabel(QStringLiteral("externaldrive.badge.exclamationmark"), 44, SymbolLabel::Tint::muted, this), 0,
        Qt::AlignHCenter);
    layout->addSpacing(6);
    QLabel* title =
        new ThemedLabel(ThemedLabel::Tone::ink, Fonts::display(27), QStringLiteral("L’archivio non si è aperto"), this);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    // Mouse selection lets the user copy the reason; keyboard selection and links stay off.
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_message);
    layout->addSpacing(10);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    buttons->addWidget(m_retry);
    buttons->addWidget(m_showFiles);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // Stretch 2 below against 1 above splits spare height one third over the content and two
    // thirds under it, so the block sits above the middle.
    layout->addStretch(2);
    // Signal-to-signal connections: a click on either button re-emits as the panel's own signal
    // with no extra handling.
    connect(m_retry, &QuendaButton::clicked, this, &StartupErrorPanel::retryRequested);
    connect(m_showFiles, &QuendaButton::clicked, this, &StartupErrorPanel::showFilesRequested);
}

void StartupErrorPanel::setMessage(const QString& message) {
    m_message->setText(message);
}

QString StartupErrorPanel::message() const {
    return m_message->text();
}
