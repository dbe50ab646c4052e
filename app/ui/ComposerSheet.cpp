/*
 * Base dialog for the composers. The constructor stacks the eyebrow, the title and an empty
 * content layout in a fixed-width column. A subclass fills content(), then calls addFooter() to
 * create the buttons, then fitHeight(). fitHeight() must come last, since it measures the finished
 * column. primaryButton() and cancelButton() stay null until addFooter() runs.
 */
#include "app/ui/ComposerSheet.h"

#include "app/ui/ButtonFeedback.h"
#include "app/ui/Eyebrow.h"
#include "app/ui/Fonts.h"
#include "app/ui/QuendaButton.h"
#include "app/ui/QuendaTheme.h"
#include "app/ui/ThemedLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

// m_column is built on the dialog, so it becomes the dialog's layout; m_content joins it further
// down.
ComposerSheet::ComposerSheet(const QString& eyebrow, const QString& title, int width, QWidget* parent)
    : QDialog(parent), m_width(width), m_column(new QVBoxLayout(this)), m_content(new QVBoxLayout) {
    setWindowModality(Qt::WindowModal);
    setWindowTitle(title);
    setFixedWidth(width);
    m_column->setContentsMargins(28, 26, 28, 22);
    m_column->setSpacing(6);
    m_column->addWidget(new Eyebrow(eyebrow));
    m_column->addWidget(new ThemedLabel(ThemedLabel::Tone::ink, Fonts::display(24), title));
    m_column->addSpacing(8);
    m_content->setSpacing(6);
    m_column->addLayout(m_content);
}

void ComposerSheet::addFooter(const QString& primaryText, const QList<QuendaButton*>& leading) {
    auto* footer = new QHBoxLayout;
    footer->setSpacing(10);
    for (QuendaButton* button : leading)
        footer->addWidget(button);
    // The stretch pushes "Annulla" and the primary button to the right, past any leading buttons.
    footer->addStretch(1);
    m_cancel = new QuendaButton(QuendaButton::Style::quiet, QStringLiteral("Annulla"));
    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    footer->addWidget(m_cancel);
    m_primary = new QuendaButton(QuendaButton::Style::primary, primaryText);
    // Replaces the feedback's default disabled opacity of 0.5 with 0.55.
    m_primary->feedback()->setDisabledOpacity(0.55);
    footer->addWidget(m_primary);
    m_column->addSpacing(14);
    m_column->addLayout(footer);
}

QWidget* ComposerSheet::caption(const QString& text) {
    auto* label = new ThemedLabel(ThemedLabel::Tone::ink, Fonts::system(12, QFont::Medium), text);
    label->setWordWrap(false);
    return label;
}

void ComposerSheet::fitHeight() {
    // A dialog sizes itself without asking its wrapped lines how tall they are at its width.
    setFixedHeight(m_column->totalHeightForWidth(m_width));
}

void ComposerSheet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QuendaTheme::background(QuendaTheme::scheme(palette())));
}
