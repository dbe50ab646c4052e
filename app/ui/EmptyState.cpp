/*
 * Builds a centred column of a badge, a title and a muted detail, and paints the badge and the
 * detail's colour from the current palette. The constructor lays out the three labels and calls
 * restyle once. changeEvent calls restyle again on every palette change, so the badge picture and
 * the detail colour follow the window's scheme.
 */
#include "app/ui/EmptyState.h"

#include "app/ui/Fonts.h"
#include "app/ui/Icons.h"
#include "app/ui/QuendaTheme.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

EmptyState::EmptyState(const QString& symbol, const QString& title, const QString& detail, QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_badge(new QLabel(this)), m_title(new QLabel(title, this)),
      m_detail(new QLabel(detail, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(44, 44, 44, 44);
    layout->setSpacing(12);
    // The badge is fixed at 76 logical pixels, the same square that restyle draws into, so the
    // badge picture is never scaled.
    m_badge->setFixedSize(76, 76);
    m_title->setFont(Fonts::system(17, QFont::DemiBold));
    m_detail->setFont(Fonts::system(13));
    for (QLabel* label : {m_title, m_detail}) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
    }
    layout->addWidget(m_badge, 0, Qt::AlignHCenter);
    layout->addWidget(m_title);
    layout->addWidget(m_detail);
    setAccessibleName(title);
    setAccessibleDescription(detail);
    restyle();
}

QString EmptyState::title() const {
    return m_title->text();
}

QString EmptyState::detail() const {
    return m_detail->text();
}

void EmptyState::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void EmptyState::restyle() {
    const QuendaTheme::Scheme scheme = QuendaTheme::scheme(palette());
    const qreal ratio = devicePixelRatioF();
    // The pixmap is sized in device pixels (76 × 2 = 152 at ratio 2) and tagged with the ratio, so
    // it shows at 76 logical pixels without blurring.
    QPixmap badge(qRound(76 * ratio), qRound(76 * ratio));
    badge.setDevicePixelRatio(ratio);
    badge.fill(Qt::transparent);
    QPainter painter(&badge);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, 76, 76), 22, 22);
    painter.fillPath(path, QuendaTheme::soft(scheme));
    // The 32-pixel symbol at offset 22 sits centred in the 76-pixel square: 22 + 32 + 22 = 76.
    painter.drawPixmap(QPointF(22, 22),
                       Icons::pixmap(m_symbol, QuendaTheme::accent(scheme), 32, ratio, Icons::Weight::light));
    painter.end();
    m_badge->setPixmap(badge);
    QPalette detailPalette = m_detail->palette();
    detailPalette.setColor(QPalette::WindowText, QuendaTheme::muted(scheme));
    m_detail->setPalette(detailPalette);
}
