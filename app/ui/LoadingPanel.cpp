/*
 * Centres an indeterminate busy bar above a muted caption, with equal stretches above and below
 * keeping both in the middle of the panel.
 */
#include "app/ui/LoadingPanel.h"

#include "app/ui/Fonts.h"
#include "app/ui/ThemedLabel.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

LoadingPanel::LoadingPanel(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    auto* busy = new QProgressBar(this);
    // A 0–0 range makes the bar indeterminate; its accessible name repeats the caption because the
    // bar shows no text.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(160, 6);
    busy->setAccessibleName(QStringLiteral("Apro la tua libreria…"));
    layout->addWidget(busy, 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    QLabel* text =
        new ThemedLabel(ThemedLabel::Tone::muted, Fonts::system(13), QStringLiteral("Apro la tua libreria…"), this);
    layout->addWidget(text, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}
