/*
 * Builds the row above the pages and keeps it in step with the AppModel. The row holds a title
 * label, a search field, an import button and a new-card button. Search text flows both ways: user
 * edits go straight to the model's setSearch, and model changes are written back only when they
 * differ from the field. refresh runs on every selection or library change; it picks the title and
 * whether search is shown. The full title is stored apart from the label so it can be elided again
 * on each resize.
 */
#include "app/ui/PageHeader.h"

#include "app/services/AppModel.h"
#include "app/ui/Fonts.h"
#include "app/ui/IconButton.h"
#include "app/ui/QuendaButton.h"
#include "app/ui/SymbolField.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>

PageHeader::PageHeader(AppModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_title(new QLabel(this)),
      m_search(new SymbolField(QStringLiteral("magnifyingglass"), this)),
      m_import(new IconButton(QStringLiteral("tray.and.arrow.down"), QStringLiteral("Importa un file"), 34, this)),
      m_newCard(new QuendaButton(QuendaButton::Style::primary, QStringLiteral("Nuova carta"), this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(32, 16, 28, 16);
    layout->setSpacing(12);
    m_title->setFont(Fonts::system(15, QFont::DemiBold));
    m_title->setTextFormat(Qt::PlainText);
    // A long deck name is elided rather than widening the window.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_search->setPlaceholderText(QStringLiteral("Cerca nelle carte"));
    m_search->setAccessibleName(QStringLiteral("Cerca nelle carte"));
    m_search->setClearButtonEnabled(true);
    m_search->setFixedWidth(260);
    m_newCard->setSymbol(QStringLiteral("plus"));
    m_newCard->setToolTip(
        QStringLiteral("Nuova carta (%1)").arg(QKeySequence(Qt::CTRL | Qt::Key_N).toString(QKeySequence::NativeText)));
    layout->addWidget(m_title, 1);
    layout->addWidget(m_search);
    layout->addWidget(m_import);
    layout->addWidget(m_newCard);

    // textEdited fires only for user edits, not for setText, so writing the model's value back
    // below never loops into setSearch.
    connect(m_search, &QLineEdit::textEdited, &m_model, &AppModel::setSearch);
    // The comparison keeps setText from resetting the cursor when the model merely echoes what the
    // user just typed.
    connect(&m_model, &AppModel::searchChanged, this, [this] {
        if (m_search->text() != m_model.search())
            m_search->setText(m_model.search());
    });
    connect(m_import, &IconButton::clicked, &m_model, [this] { m_model.importFile(); });
    connect(m_newCard, &QuendaButton::clicked, this, &PageHeader::newCardRequested);
    connect(&m_model, &AppModel::selectionChanged, this, &PageHeader::refresh);
    connect(&m_model, &AppModel::libraryChanged, this, &PageHeader::refresh);
    refresh();
}

QString PageHeader::title() const {
    return m_fullTitle;
}

void PageHeader::setTitle(const QString& title) {
    m_fullTitle = title;
    m_title->setToolTip(title);
    m_title->setAccessibleName(title);
    elideTitle();
}

void PageHeader::elideTitle() {
    // The label's size policy is Ignored, so its width comes from the layout; resizeEvent re-runs
    // this whenever that width may have changed.
    m_title->setText(m_title->fontMetrics().elidedText(m_fullTitle, Qt::ElideRight, m_title->width()));
}

void PageHeader::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    elideTitle();
}

void PageHeader::refresh() {
    const NavigationItem::Kind kind = m_model.selection().kind();
    // A selected deck takes precedence over the selection kind; otherwise the kind picks a fixed
    // title, and any kind other than today or library gets "Il tuo percorso".
    if (const std::optional<Deck> deck = m_model.selectedDeck())
        setTitle(deck->name);
    else if (kind == NavigationItem::Kind::today)
        setTitle(QStringLiteral("Il tuo spazio di studio"));
    else if (kind == NavigationItem::Kind::library)
        setTitle(QStringLiteral("La tua libreria"));
    else
        setTitle(QStringLiteral("Il tuo percorso"));
    // The text is resynced here too, with the same comparison as the searchChanged handler.
    m_search->setVisible(kind == NavigationItem::Kind::library || kind == NavigationItem::Kind::deck);
    if (m_search->text() != m_model.search())
        m_search->setText(m_model.search());
}
