/*
 * Builds a RichTextEditor over a fresh session and a temporary media folder. It collects every
 * documentEdited signal in published and every onError message in errors. Tests get short helpers
 * to load documents, select, type and press keys, and to read the session's last document back as
 * source text.
 */
#pragma once

#include "app/services/RichEditorSession.h"
#include "app/services/StyledText.h"
#include "app/ui/QuendaTextView.h"
#include "app/ui/RichTextEditor.h"

#include "support/QtPrinters.h"
#include "support/RichTextPrinters.h"
#include "support/TestApplication.h"

#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <memory>

/// A shown editor on an empty media folder, with every published document and error message kept.
class EditorFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The application has to exist before any widget is made.
        ensureApplication();
        editor = std::make_unique<RichTextEditor>(session);
        editor->resize(480, 320);
        editor->setMediaDirectory(media.path());
        editor->onError = [this](const QString& message) { errors.append(message); };
        QObject::connect(editor.get(), &RichTextEditor::documentEdited,
                         [this](const RichTextDocument& document) { published.append(document); });
        editor->show();
        // Activating the window and focusing the view lets the key clicks of type() and press()
        // reach the text view.
        QApplication::setActiveWindow(editor.get());
        view()->setFocus();
    }

    QuendaTextView* view() const { return editor->textView(); }
    QUndoStack& undo() const { return view()->undoStack(); }
    // Reads the session rather than the view; a formula counts as one character in this text.
    QString text() const { return session.lastDocument().sourceText(); }

    void load(const RichTextDocument& document) { editor->setDocument(document); }
    void type(const QString& keys) { QTest::keyClicks(view(), keys); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(view(), key, modifiers);
    }
    void select(int location, int length) { view()->select(location, length); }

    static RichTextDocument plain(const QString& text) { return {{{.text = text}}}; }
    static RichTextRun formula(const QString& latex) {
        // A formula run is a single object-replacement character carrying its LaTeX, so it takes
        // one position in selections.
        return {.text = QString(QChar::ObjectReplacementCharacter), .latex = latex};
    }

    QTemporaryDir media;
    RichEditorSession session;
    std::unique_ptr<RichTextEditor> editor;
    QList<RichTextDocument> published;
    QStringList errors;
};
