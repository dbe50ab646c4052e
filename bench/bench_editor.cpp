// The rich text editor on the largest document a note may hold (10,000 runs): loading it into the editor
// and showing the first screen (and, apart, laying out the whole text); one keystroke until the document
// is published again, with the typing step open and as the first keystroke of a step, which takes the
// snapshot undo needs; and undoing a typing step. Run with --benchmark_repetitions=5
// --benchmark_report_aggregates_only=true for medians.
#include "LargeDocument.h"
#include "app/services/RichEditorSession.h"
#include "app/ui/QuendaTextView.h"
#include "app/ui/RichTextEditor.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

struct Editor {
    QTemporaryDir media;
    RichEditorSession session;
    RichTextEditor editor{session};
    int published = 0;

    Editor() {
        editor.resize(700, 600);
        editor.setMediaDirectory(media.path());
        QObject::connect(&editor, &RichTextEditor::documentEdited, [this] { ++published; });
        editor.show();
        QApplication::setActiveWindow(&editor);
        editor.textView()->setFocus();
    }
};

// Each iteration loads the large document over a one-character one, then lets `finish` wait for what the
// measure includes.
template <typename Finish> void LoadLarge(benchmark::State& state, Finish finish) {
    Editor editor;
    const RichTextDocument large = largeDocument();
    const RichTextDocument small{{{.text = QStringLiteral("x")}}};
    for (auto _ : state) {
        state.PauseTiming();
        editor.editor.setDocument(small);
        state.ResumeTiming();
        editor.editor.setDocument(large);
        finish(editor.editor);
    }
}

void LoadIntoEditor(benchmark::State& state) {
    LoadLarge(state, [](RichTextEditor& editor) { benchmark::DoNotOptimize(editor.textView()->viewport()->grab()); });
}
BENCHMARK(LoadIntoEditor)->Unit(benchmark::kMillisecond);

// The editor lays out the first screen when it loads and the rest while the event loop is idle: this is
// the whole of that work, as a user scrolling to the end at once would wait for it.
void LoadIntoEditorAndLayOutAll(benchmark::State& state) {
    LoadLarge(state, [](RichTextEditor& editor) {
        QTextDocument& content = editor.textView()->content();
        benchmark::DoNotOptimize(content.documentLayout()->blockBoundingRect(content.lastBlock()));
    });
}
BENCHMARK(LoadIntoEditorAndLayOutAll)->Unit(benchmark::kMillisecond);

void Keystroke(benchmark::State& state, bool firstOfStep) {
    Editor editor;
    editor.editor.setDocument(largeDocument());
    editor.editor.textView()->select(5000, 0);
    QTest::keyClick(editor.editor.textView(), Qt::Key_A);
    for (auto _ : state) {
        if (firstOfStep)
            editor.session.breakTypingCoalescing();
        const int before = editor.published;
        QTest::keyClick(editor.editor.textView(), Qt::Key_A);
        if (editor.published != before + 1)
            state.SkipWithError("the keystroke published no document");
    }
}
BENCHMARK_CAPTURE(Keystroke, TypingStepOpen, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Keystroke, FirstOfStep, true)->Unit(benchmark::kMillisecond);

// Undoing a typing step: the step keeps the document published before it, which undo draws anew.
void UndoTyping(benchmark::State& state) {
    Editor editor;
    editor.editor.setDocument(largeDocument());
    editor.editor.textView()->select(5000, 0);
    for (auto _ : state) {
        state.PauseTiming();
        editor.session.breakTypingCoalescing();
        QTest::keyClick(editor.editor.textView(), Qt::Key_A);
        const int before = editor.published;
        state.ResumeTiming();
        editor.session.undo();
        if (editor.published != before + 1)
            state.SkipWithError("the undo published no document");
    }
}
BENCHMARK(UndoTyping)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
