/*
 * Builds the end-of-session screen: a centred column with a drawn badge, an eyebrow, title,
 * summary, an optional next-review line and a row with the close and undo buttons. display()
 * rewrites the texts and visibility from the values it is given, and the two buttons only emit
 * closeRequested and undoRequested. The badge is a pixmap painted at construction and again on
 * each palette change, since its colours come from the palette.
 */
#include "app/ui/ReviewCompletionPanel.h"

#include "app/ui/Eyebrow.h"
#include "app/ui/Fonts.h"
#include "app/ui/Icons.h"
#include "app/ui/QuendaButton.h"
#include "app/ui/QuendaTheme.h"
#include "app/ui/ThemedLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Side of the square badge label and of the circle drawn into it, in device-independent pixels.
constexpr int kBadgeSize = 76;

// Shared shape of the three text lines: a themed label with centred text.
QLabel* centredLabel(ThemedLabel::Tone tone, const QFont& font) {
    auto* label = new ThemedLabel(tone, font);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

ReviewCompletionPanel::ReviewCompletionPanel(QWidget* parent)
    : QWidget(parent), m_badge(new QLabel), m_title(centredLabel(ThemedLabel::Tone::ink, Fonts::display(30))),
      m_summary(centredLabel(ThemedLabel::Tone::muted, Fonts::system(15))),
      m_nextReview(centredLabel(ThemedLabel::Tone::muted, Fonts::system(13))),
      m_undo(new QuendaButton(QuendaButton::Style::quiet, QStringLiteral("Annulla l’ultimo ripasso"))) {
    m_title->setObjectName(QStringLiteral("completionTitle"));
    m_summary->setObjectName(QStringLiteral("completionSummary"));
    m_nextReview->setObjectName(QStringLiteral("completionNextReview"));
    m_undo->setObjectName(QStringLiteral("completionUndo"));
    m_undo->setSymbol(QStringLiteral("arrow.uturn.backward"));
    m_badge->setFixedSize(kBadgeSize, kBadgeSize);
    auto* close = new QuendaButton(QuendaButton::Style::primary, QStringLiteral("Torna al tuo spazio"));
    close->setObjectName(QStringLiteral("completionClose"));
    connect(close, &QAbstractButton::clicked, this, &ReviewCompletionPanel::closeRequested);
    connect(m_undo, &QAbstractButton::clicked, this, &ReviewCompletionPanel::undoRequested);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch();
    buttons->addWidget(close);
    buttons->addWidget(m_undo);
    buttons->addStretch();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(44, 44, 44, 44);
    column->setSpacing(12);
    // A stretch of 2 above and 3 below places the content a little above the vertical centre.
    column->addStretch(2);
    column->addWidget(m_badge, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    column->addWidget(new Eyebrow(QStringLiteral("Un passo in più")), 0, Qt::AlignHCenter);
    column->addWidget(m_title);
    column->addWidget(m_summary);
    column->addWidget(m_nextReview);
    column->addSpacing(14);
    column->addLayout(buttons);
    column->addStretch(3);
    // Drawn with the palette at construction; changeEvent redraws it when the palette changes.
    drawBadge();
}

void ReviewCompletionPanel::display(qsizetype completed, const std::optional<QString>& nextReview, bool canUndo,
                                    bool working) {
    // With no completed ratings the title and summary say no cards are ready instead of giving a
    // count; 1 reads "1 ripasso", any larger count "ripassi".
    if (completed > 0) {
        m_title->setText(QStringLiteral("Per ora, ci siamo."));
        m_summary->setText(QStringLiteral("Hai completato %1 %2 in questa sessione.")
                               .arg(completed)
                               .arg(completed == 1 ? QStringLiteral("ripasso") : QStringLiteral("ripassi")));
    } else {
        m_title->setText(QStringLiteral("È il momento di una pausa."));
        m_summary->setText(QStringLiteral("Non ci sono carte pronte in questo momento."));
    }
    // Without a next review the line is emptied and hidden, so the column closes up around it.
    m_nextReview->setText(nextReview ? QStringLiteral("Il prossimo ripasso è previsto %1.").arg(*nextReview)
                                     : QString());
    m_nextReview->setVisible(nextReview.has_value());
    // Undo is hidden when no rating can be undone, and stays visible but disabled while the model
    // is working.
    m_undo->setVisible(canUndo);
    m_undo->setEnabled(!working);
}

void ReviewCompletionPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        drawBadge();
}

void ReviewCompletionPanel::drawBadge() {
    const QuendaTheme::Scheme scheme = QuendaTheme::scheme(palette());
    // The pixmap is sized in physical pixels and tagged with the device pixel ratio: at ratio 2
    // the 76-point badge is 152 pixels wide and stays sharp.
    const qreal ratio = devicePixelRatioF();
    QPixmap badge(qRound(kBadgeSize * ratio), qRound(kBadgeSize * ratio));
    badge.setDevicePixelRatio(ratio);
    badge.fill(Qt::transparent);
    QPainter painter(&badge);
    painter.setRenderHint(QPainter::Antialiasing);
    // A round badge in the positive green: the session went well.
    QColor tint = QuendaTheme::green(scheme);
    tint.setAlphaF(0.15f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    // A 15% tint fills the circle; the 36-wide checkmark drawn at 20,20 is centred because 20 + 36
    // + 20 = 76.
    painter.drawEllipse(QRectF(0, 0, kBadgeSize, kBadgeSize));
    painter.drawPixmap(QPointF(20, 20),
                       Icons::pixmap(QStringLiteral("checkmark"), QuendaTheme::green(scheme), 36, ratio));
    // The painter is ended before the pixmap is handed to the label.
    painter.end();
    m_badge->setPixmap(badge);
}
