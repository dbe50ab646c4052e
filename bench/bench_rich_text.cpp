// The rich text codec on the largest document a note may hold (10,000 runs): to styled text, back to a
// document, and both, as the editor pays when it opens and saves a side. Run with
// --benchmark_repetitions=5 --benchmark_report_aggregates_only=true for medians.
#include "LargeDocument.h"
#include "app/services/RichTextCodec.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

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
