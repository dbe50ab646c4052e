// The rich text codec on the largest document a note may hold (10,000 runs): to styled text, back to a
// document, and both, as the editor pays when it opens and saves a side. Run with
// --benchmark_repetitions=5 --benchmark_report_aggregates_only=true for medians.
#include "app/services/RichTextCodec.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

// Text runs of every kind in turn, with a formula every 50 runs and a missing image every 100.
RichTextDocument largeDocument() {
    RichTextDocument document;
    for (int i = 0; i < 10000; ++i) {
        RichTextRun run{.text = QStringLiteral("parola %1 ").arg(i),
                        .bold = i % 2 == 0,
                        .italic = i % 3 == 0,
                        .underline = i % 5 == 0,
                        .style = RichTextStyle(i % 3),
                        .alignment = RichTextAlignment(i / 40 % 3)};
        if (i % 7 == 0)
            run.link = QStringLiteral("https://example.com/%1").arg(i);
        if (i % 40 == 39)
            run.text += u'\n';
        if (i % 50 == 25)
            run = {.text = QString(QChar::ObjectReplacementCharacter), .latex = QStringLiteral("x^{%1}").arg(i % 8)};
        if (i % 100 == 75)
            run = {.text = QString(QChar::ObjectReplacementCharacter), .imageID = QString(64, u'a') + ".png"};
        document.runs.append(run);
    }
    return document;
}

struct Fixture {
    QTemporaryDir media;
    RichTextDocument document = largeDocument();
    RichTextRendering rendering{.mediaDirectory = media.path()};
};

Fixture& fixture() {
    static Fixture shared;
    return shared;
}

void ToStyledText(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(RichTextCodec::attributed(fixture().document, fixture().rendering));
}
BENCHMARK(ToStyledText)->Unit(benchmark::kMillisecond);

void FromStyledText(benchmark::State& state) {
    const auto styled = RichTextCodec::attributed(fixture().document, fixture().rendering);
    for (auto _ : state)
        benchmark::DoNotOptimize(RichTextCodec::document(*styled));
}
BENCHMARK(FromStyledText)->Unit(benchmark::kMillisecond);

void RoundTrip(benchmark::State& state) {
    for (auto _ : state) {
        const auto styled = RichTextCodec::attributed(fixture().document, fixture().rendering);
        benchmark::DoNotOptimize(RichTextCodec::document(*styled));
    }
}
BENCHMARK(RoundTrip)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
