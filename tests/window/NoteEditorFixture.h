#pragma once

#include "WindowFixture.h"

#include "app/ui/NoteEditor.h"
#include "app/ui/NoteSideEditor.h"
#include "app/ui/QuendaSegmentedControl.h"
#include "app/ui/QuendaTextView.h"
#include "app/ui/RichTextEditor.h"

#include <QPointer>
#include <QTest>

/// A shown window on a real model, with helpers that open the note editor as the window does and write
/// into it as a user would.
class NoteEditorTest : public WindowTest {
protected:
    std::unique_ptr<RootView> view = openView();

    /// Opens the sheet the way the window does: for a new note (`note` absent) or on `note`.
    NoteEditor* open(const std::optional<Note>& note = std::nullopt) {
        note ? view->editNote(*note) : view->newCard();
        NoteEditor* editor = view->noteEditor();
        EXPECT_NE(editor, nullptr);
        EXPECT_TRUE(editor && waitUntil([editor] { return editor->isVisible(); }));
        EXPECT_TRUE(editor && QTest::qWaitForWindowActive(editor));
        return editor;
    }

    static QuendaTextView* textView(NoteEditor* editor, EditorSide side) {
        return editor->sideEditor(side)->editor()->textView();
    }

    /// Types `text` into `side` as a user would, after choosing that side.
    static void type(NoteEditor* editor, EditorSide side, const QString& text) {
        editor->selectSide(side);
        QTest::keyClick(textView(editor, side), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(textView(editor, side), text);
    }

    static void setKind(NoteEditor* editor, NoteKind kind) {
        QTest::mouseClick(editor->kindControl()->optionButton(int(kind)), Qt::LeftButton);
    }

    static QString sideText(NoteEditor* editor, EditorSide side) {
        return (side == EditorSide::front ? editor->state().frontDocument : editor->state().backDocument).sourceText();
    }

    bool closed(QPointer<NoteEditor> editor) {
        return waitUntil([&] { return !editor || !editor->isVisible(); }) && !view->showingNoteEditor();
    }

    Note existingNote(const Deck& deck, NoteKind kind, const QString& front, QStringList tags = {}) {
        return addNote(deck, front, kind, std::move(tags));
    }
};
