/*
 * Builds the rich-text editor toolbar and binds each tool to the current RichEditorSession. A tool
 * either calls a session command, sets an alignment, or emits a request signal for another object
 * to handle (link, image, formula), and each use then emits toolUsed; with no session, clicks do
 * nothing. refresh reads the session's state to set each tool's highlight and the style tool's
 * text, and runs whenever the session or its state changes. Window shortcuts click the tools, and
 * an event filter on the session's editor view keeps that editor from claiming the same keys.
 */
#include "app/ui/EditorToolbar.h"

#include "app/services/RichEditorSession.h"
#include "app/ui/Divider.h"
#include "app/ui/EditorToolButton.h"
#include "app/ui/Fonts.h"
#include "app/ui/ParagraphStylePopover.h"
#include "app/ui/QuendaTheme.h"
#include "app/ui/ThemedLabel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QShortcut>

#include <tuple>

namespace {

constexpr QKeyCombination boldKeys = Qt::CTRL | Qt::Key_B;
constexpr QKeyCombination italicKeys = Qt::CTRL | Qt::Key_I;
constexpr QKeyCombination underlineKeys = Qt::CTRL | Qt::Key_U;
constexpr QKeyCombination linkKeys = Qt::CTRL | Qt::Key_K;

QString nativeName(const QKeySequence& keys) {
    return keys.toString(QKeySequence::NativeText);
}

} // namespace

EditorToolbar::EditorToolbar(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 5, 10, 5);
    row->setSpacing(1);

    using Command = void (RichEditorSession::*)();
    // Wraps a parameterless session command; returns the tool so a call can chain on it.
    auto command = [this](EditorToolButton* tool, Command run) {
        connect(tool, &QAbstractButton::clicked, this, [this, run] {
            if (!m_session)
                return;
            (m_session->*run)();
            emit toolUsed();
        });
        return tool;
    };
    // Alignment tools are checkable so refresh can highlight the current alignment.
    auto alignment = [this](EditorToolButton* tool, RichTextAlignment value) {
        tool->setReflectsState(true);
        connect(tool, &QAbstractButton::clicked, this, [this, value] {
            if (!m_session)
                return;
            m_session->setAlignment(value);
            emit toolUsed();
        });
    };
    // Takes a pointer to one of the toolbar's own signals and emits it through this->*signal.
    auto request = [this](EditorToolButton* tool, void (EditorToolbar::*signal)()) {
        connect(tool, &QAbstractButton::clicked, this, [this, signal] {
            if (!m_session)
                return;
            emit(this->*signal)();
            emit toolUsed();
        });
        return tool;
    };

    // Bold, italic and underline each get a shortcut, a key hint in the tooltip and a highlight.
    for (auto [symbol, name, keys, run] : {
             std::tuple{"bold", "Grassetto", boldKeys, &RichEditorSession::toggleBold},
             std::tuple{"italic", "Corsivo", italicKeys, &RichEditorSession::toggleItalic},
             std::tuple{"underline", "Sottolineato", underlineKeys, &RichEditorSession::toggleUnderline},
         }) {
        EditorToolButton* tool =
            command(addTool(QLatin1String(symbol), QString::fromUtf8(name), nativeName(keys)), run);
        tool->setReflectsState(true);
        addShortcut(keys, tool);
    }
    addSeparator();

    // Kept in a member because refresh rewrites its text and accessible name.
    m_styleTool = addTool(QStringLiteral("paragraph.style"), QStringLiteral("Stile del paragrafo"));
    connect(m_styleTool, &QAbstractButton::clicked, this, &EditorToolbar::openStylePopover);
    command(addTool(QStringLiteral("list.bullet"), QStringLiteral("Elenco puntato")), &RichEditorSession::toggleList);
    addSeparator();

    alignment(addTool(QStringLiteral("text.alignleft"), QStringLiteral("Allinea a sinistra")),
              RichTextAlignment::leading);
    alignment(addTool(QStringLiteral("text.aligncenter"), QStringLiteral("Centra il testo")),
              RichTextAlignment::center);
    alignment(addTool(QStringLiteral("text.alignright"), QStringLiteral("Allinea a destra")),
              RichTextAlignment::trailing);
    addSeparator();

    // The link tool goes through requestLink rather than the request helper, since it selects the
    // link before emitting.
    EditorToolButton* link =
        addTool(QStringLiteral("link"), QStringLiteral("Inserisci o modifica link"), nativeName(linkKeys));
    link->setReflectsState(true);
    connect(link, &QAbstractButton::clicked, this, &EditorToolbar::requestLink);
    addShortcut(linkKeys, link);
    request(
        addTool(QStringLiteral("photo"), QStringLiteral("Inserisci immagine"), QStringLiteral("puoi anche incollarla")),
        &EditorToolbar::imageRequested);
    // Checkable so refresh can highlight it while a formula is selected.
    request(addTool(QStringLiteral("sum"), QStringLiteral("Inserisci o modifica formula LaTeX")),
            &EditorToolbar::formulaRequested)
        ->setReflectsState(true);

    m_pasteNote = new ThemedLabel(ThemedLabel::Tone::muted, Fonts::system(11),
                                  nativeName(Qt::CTRL | Qt::Key_V) + QStringLiteral(" per incollare"), this);
    m_pasteNote->setWordWrap(false);
    // The reminder gives way to the tools in a narrow toolbar (see resizeEvent).
    m_pasteNote->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_pasteNote->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addSpacing(6);
    row->addWidget(m_pasteNote, 1);
    // Must come after every tool exists: refresh looks each one up by symbol and uses the result
    // unchecked. With no session it shows the default state.
    refresh();
}

// layout() is the row built in the constructor; m_tools serves the lookups by symbol.
EditorToolButton* EditorToolbar::addTool(const QString& symbol, const QString& name, const QString& detail) {
    auto* tool = new EditorToolButton(symbol, name, detail, this);
    layout()->addWidget(tool);
    m_tools.append(tool);
    return tool;
}

void EditorToolbar::addSeparator() {
    auto* line = new Divider(Qt::Vertical, this);
    line->setFixedHeight(18);
    auto* row = static_cast<QHBoxLayout*>(layout());
    row->addSpacing(4);
    row->addWidget(line, 0, Qt::AlignVCenter);
    row->addSpacing(4);
}

// m_shortcuts keeps the keys so eventFilter can recognise them in the editor.
void EditorToolbar::addShortcut(const QKeySequence& keys, EditorToolButton* tool) {
    // Clicking the tool keeps one path for the mouse and the keys; a disabled or hidden toolbar's
    // shortcuts do not fire at all.
    new QShortcut(keys, this, tool, &QAbstractButton::click, Qt::WindowShortcut);
    m_shortcuts.append(keys);
}

// First tool with that symbol, or null.
EditorToolButton* EditorToolbar::tool(const QString& symbol) const {
    for (EditorToolButton* tool : m_tools)
        if (tool->symbol() == symbol)
            return tool;
    return nullptr;
}

void EditorToolbar::setSession(RichEditorSession* session) {
    if (session == m_session)
        return;
    // Dropping the old connection keeps a previous session's changes from refreshing this toolbar.
    disconnect(m_stateConnection);
    m_session = session;
    if (session)
        m_stateConnection = connect(session, &RichEditorSession::stateChanged, this, &EditorToolbar::refresh);
    refresh();
}

RichEditorSession* EditorToolbar::session() const {
    return m_session;
}

// The filter moves from the previous editor view to the new one; a host that is not a widget
// leaves no view watched.
void EditorToolbar::refresh() {
    // The editor's own key bindings must not swallow the toolbar's shortcuts (Ctrl+K deletes to the end of
    // the line in a plain text field), so the editor of the session is watched for them.
    QWidget* view = m_session ? dynamic_cast<QWidget*>(m_session->host()) : nullptr;
    if (view != m_editorView) {
        if (m_editorView)
            m_editorView->removeEventFilter(this);
        m_editorView = view;
        if (view)
            view->installEventFilter(this);
    }

    // Without a session a default state turns every highlight off.
    const RichEditorState state = m_session ? m_session->state() : RichEditorState{};
    const std::pair<const char*, bool> highlights[] = {
        {"bold", state.isBold},
        {"italic", state.isItalic},
        {"underline", state.isUnderlined},
        {"text.alignleft", state.alignment == RichTextAlignment::leading},
        {"text.aligncenter", state.alignment == RichTextAlignment::center},
        {"text.alignright", state.alignment == RichTextAlignment::trailing},
        {"link", state.selectedLink.has_value()},
        {"sum", state.selectedFormula.has_value()},
    };
    // Every symbol listed here was added in the constructor, so tool() finds it.
    for (const auto& [symbol, on] : highlights)
        tool(QLatin1String(symbol))->setHighlighted(on);
    const QString style = paragraphStyleName(state.style);
    m_styleTool->setMenuText(style);
    // The accessible name carries the current style, as the visible text does.
    m_styleTool->setAccessibleName(QStringLiteral("Stile del paragrafo: ") + style);
    update();
}

void EditorToolbar::openStylePopover() {
    if (!m_session)
        return;
    // A new popover each time, showing the style at this moment; the chosen style is applied only
    // if a session is still set when the choice arrives.
    auto* popover = new ParagraphStylePopover(m_session->state().style, this);
    connect(popover, &ParagraphStylePopover::styleChosen, this, [this](RichTextStyle style) {
        if (!m_session)
            return;
        m_session->setStyle(style);
        emit toolUsed();
    });
    popover->popUp(m_styleTool);
}

void EditorToolbar::requestLink() {
    if (!m_session)
        return;
    // The selection is made before linkRequested, so its handlers find it already in place.
    m_session->selectLinkAtCursor();
    emit linkRequested();
    emit toolUsed();
}

bool EditorToolbar::eventFilter(QObject* watched, QEvent* event) {
    // Only while the toolbar is enabled; a disabled toolbar leaves the editor's own bindings
    // alone.
    if (watched == m_editorView && event->type() == QEvent::ShortcutOverride && isEnabled()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Key and modifiers must match a registered shortcut exactly, e.g. Ctrl+K.
        const QKeySequence pressed(key->keyCombination());
        for (const QKeySequence& keys : std::as_const(m_shortcuts))
            if (pressed == keys) {
                // Not accepted as an override, so the window shortcut runs.
                event->ignore();
                // Returning true keeps the editor from seeing the override and accepting it
                // itself.
                return true;
            }
    }
    return QWidget::eventFilter(watched, event);
}

void EditorToolbar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The layout's minimum leaves the reminder out: it is shown only when all of it fits beside the tools.
    const int room = width() - layout()->minimumSize().width();
    m_pasteNote->setVisible(room >= m_pasteNote->fontMetrics().horizontalAdvance(m_pasteNote->text()));
}

void EditorToolbar::paintEvent(QPaintEvent*) {
    const QuendaTheme::Scheme scheme = QuendaTheme::scheme(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // A 10-pixel rounded rectangle filled in the surface colour and outlined in the line colour,
    // inset half a pixel so the 1-pixel border is crisp.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(path, QuendaTheme::surface(scheme));
    painter.setPen(QPen(QuendaTheme::line(scheme), 1));
    painter.drawPath(path);
}
