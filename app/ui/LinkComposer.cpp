/*
 * Builds the link sheet's fields, status line and footer from the session's current selection, and
 * revalidates on every keystroke so the primary button and the status line always agree with
 * linkValidationMessage. Inserting normalises the typed address, passes label and address to the
 * session and accepts; removing goes straight to the session. The session is held through a
 * QPointer, so if it is destroyed while the sheet is open both actions only close the sheet.
 */
#include "app/ui/LinkComposer.h"

#include "app/services/LinkAddress.h"
#include "app/services/RichEditorSession.h"
#include "app/ui/FieldStyle.h"
#include "app/ui/Fonts.h"
#include "app/ui/QuendaButton.h"
#include "app/ui/ThemedLabel.h"

#include <QBoxLayout>
#include <QLineEdit>

namespace {

// Also serves as the floor for the status line's elision width before the sheet is laid out.
constexpr int sheetWidth = 460;

QLineEdit* field(const QString& name, const QString& placeholder, const QString& text) {
    auto* field = new QLineEdit(text);
    field->setAccessibleName(name);
    field->setPlaceholderText(placeholder);
    field->setFont(Fonts::system(13));
    field->setMinimumHeight(34);
    FieldStyle::apply(field);
    return field;
}

} // namespace

LinkComposer::LinkComposer(RichEditorSession& session, QWidget* parent)
    : ComposerSheet(QStringLiteral("Collegamento"), QStringLiteral("Un riferimento da ritrovare"), sheetWidth, parent),
      m_session(&session) {
    const RichEditorState& state = session.state();
    m_label =
        field(QStringLiteral("Testo da mostrare"), QStringLiteral("Facoltativo: usa l’indirizzo"), state.selectedText);
    m_address = field(QStringLiteral("Indirizzo"), QStringLiteral("https://www.esempio.it"),
                      state.selectedLink.value_or(QString()));
    m_status = new ThemedLabel(ThemedLabel::Tone::muted, Fonts::system(12));
    m_status->setWordWrap(false);

    content()->addWidget(caption(QStringLiteral("Testo da mostrare")));
    content()->addWidget(m_label);
    content()->addSpacing(6);
    content()->addWidget(caption(QStringLiteral("Indirizzo")));
    content()->addWidget(m_address);
    content()->addWidget(m_status);

    // An existing link under the selection switches the sheet to editing: it adds the remove
    // button and renames the primary button.
    const bool editing = state.selectedLink.has_value();
    QList<QuendaButton*> leading;
    if (editing) {
        m_remove = new QuendaButton(QuendaButton::Style::quiet, QStringLiteral("Rimuovi collegamento"));
        connect(m_remove, &QAbstractButton::clicked, this, [this] {
            if (m_session)
                m_session->removeLink();
            accept();
        });
        leading.append(m_remove);
    }
    addFooter(editing ? QStringLiteral("Salva link") : QStringLiteral("Inserisci link"), leading);
    connect(primaryButton(), &QAbstractButton::clicked, this, &LinkComposer::insert);
    for (QLineEdit* field : {m_label, m_address}) {
        connect(field, &QLineEdit::textChanged, this, &LinkComposer::refresh);
        connect(field, &QLineEdit::returnPressed, this, &LinkComposer::insert);
    }
    // The labels above the fields name them; Tab runs down the sheet, then along the buttons.
    setTabOrder(m_label, m_address);
    // Runs before the sheet is shown so the status line and the primary button's enabled state
    // match the prefilled text.
    refresh();
    fitHeight();
    (m_label->text().isEmpty() ? m_label : m_address)->setFocus(Qt::OtherFocusReason);
}

std::optional<QString> LinkComposer::validationMessage() const {
    return linkValidationMessage(m_label->text(), m_address->text());
}

void LinkComposer::insert() {
    // Return in either field reaches here even while the primary button is disabled, so the check
    // is repeated.
    if (validationMessage())
        return;
    const QString address = normalizedLinkAddress(m_address->text());
    if (m_session)
        m_session->insertLink(linkLabel(m_label->text(), address), address);
    accept();
}

void LinkComposer::refresh() {
    const QString typed = m_address->text();
    const QString address = normalizedLinkAddress(typed);
    const std::optional<QString> message = validationMessage();
    if (message) {
        m_statusText = *message;
        // An empty address field is the starting state, so its reason stays muted rather than red.
        m_status->setTone(typed.isEmpty() ? ThemedLabel::Tone::muted : ThemedLabel::Tone::error);
    } else if (address != typed) {
        m_statusText = QStringLiteral("Verrà usato ") + address;
        m_status->setTone(ThemedLabel::Tone::muted);
    } else {
        m_statusText = QStringLiteral("Il collegamento verrà aggiunto al testo selezionato.");
        m_status->setTone(ThemedLabel::Tone::muted);
    }
    primaryButton()->setEnabled(!message);
    showStatus();
}

void LinkComposer::showStatus() {
    // One line, whatever the address: a long one is shortened in the middle, and read in full by the tooltip
    // and by accessibility clients.
    const int width = std::max(m_status->width(), sheetWidth - 56);
    m_status->setText(m_status->fontMetrics().elidedText(m_statusText, Qt::ElideMiddle, width));
    m_status->setToolTip(m_statusText);
    m_status->setAccessibleName(m_statusText);
}

void LinkComposer::resizeEvent(QResizeEvent* event) {
    ComposerSheet::resizeEvent(event);
    // The elided text depends on the label's width, so it is recomputed after every resize.
    showStatus();
}
