#include "app/ui/SymbolField.h"

#include "app/ui/Fonts.h"
#include "app/ui/Icons.h"
#include "app/ui/QuendaTheme.h"

#include <QAction>
#include <QEvent>

SymbolField::SymbolField(const QString& symbol, QWidget* parent)
    : QLineEdit(parent), m_symbol(symbol), m_icon(addAction(QIcon(), QLineEdit::LeadingPosition)) {
    setFont(Fonts::system(13));
    setMinimumHeight(34);
    restyle();
}

void SymbolField::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void SymbolField::restyle() {
    // The window's appearance: this field's own palette is the one its style sheet makes.
    const QuendaTheme::Scheme scheme = QuendaTheme::scheme(parentWidget() ? parentWidget()->palette() : palette());
    const QString sheet = QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; "
                                         "border-radius: 9px; padding: 0 8px; }"
                                         "QLineEdit:focus { border-color: %4; }")
                              .arg(QuendaTheme::surface(scheme).name(), QuendaTheme::ink(scheme).name(),
                                   QuendaTheme::line(scheme).name(), QuendaTheme::accent(scheme).name());
    // Applying a style sheet changes the palette again, which brings us back here.
    if (sheet == styleSheet())
        return;
    m_icon->setIcon(Icons::icon(m_symbol, QuendaTheme::muted(scheme), 14));
    setStyleSheet(sheet);
}
