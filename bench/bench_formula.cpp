// Formula check plus layout, per formula of the public corpus and for adversarial sources of the longest
// size: what the composer pays on every keystroke before drawing. Run with --benchmark_filter=Formula.
#include "app/services/FormulaRenderer.h"
#include "math/MathTypesetter.h"

#include <QFile>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

namespace {

std::vector<QString> corpus() {
    static const std::vector<QString> sources = [] {
        std::vector<QString> result;
        auto path = std::filesystem::path(__FILE__).parent_path().parent_path() / "tests" / "fixtures" / "formulas.txt";
        QFile file(QString::fromStdString(path.string()));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return result;
        QTextStream in(&file);
        in.setEncoding(QStringConverter::Utf8);
        while (!in.atEnd()) {
            QString line = in.readLine();
            if (line.startsWith(QLatin1String("OK\t")))
                result.push_back(line.mid(3));
        }
        return result;
    }();
    return sources;
}

// One benchmark per formula, numbered by its position among the corpus's valid formulas.
void FormulaCheckAndLayout(benchmark::State& state) {
    const QString source = corpus().at(size_t(state.range(0)));
    MathTypesetter& typesetter = defaultMathTypesetter();
    for (auto _ : state) {
        auto error = FormulaRenderer::error(source);
        auto layout = typesetter.layout(source, 24, Qt::black);
        benchmark::DoNotOptimize(error);
        benchmark::DoNotOptimize(layout);
    }
    state.SetLabel(source.left(40).toStdString());
}

// `head`, then as many `block`s as fit, then `tail`, in at most the 8 KiB a formula may hold.
QString filled(const QString& head, const QString& block, const QString& tail) {
    QString source = head;
    while ((source + block + tail).toUtf8().size() <= 8192)
        source += block;
    return source + tail;
}

QString nested(const QString& open, const QString& inner, const QString& close, int levels) {
    return open.repeated(levels) + inner + close.repeated(levels);
}

// The hardest sources of the longest size a note may hold: each must be answered well within 100 ms, as the
// editor checks and lays out the formula on every keystroke.
const std::vector<std::pair<const char*, QString>>& adversarial() {
    static const std::vector<std::pair<const char*, QString>> sources = {
        {"SqrtTooDeep", filled({}, QStringLiteral("\\sqrt "), QStringLiteral("x"))},
        {"SqrtNested", filled({}, nested(QStringLiteral("\\sqrt "), QStringLiteral("x"), {}, 64), {})},
        {"FracNested",
         filled({}, nested(QStringLiteral("\\frac{"), QStringLiteral("x"), QStringLiteral("}{y}"), 63), {})},
        {"ScriptsNested", filled({}, nested(QStringLiteral("x^{"), QStringLiteral("x"), QStringLiteral("}"), 64), {})},
        {"ScriptsChain", filled({}, QStringLiteral("x_{i}^{2}"), {})},
        {"LeftRightMany", filled({}, QStringLiteral("\\left(x\\right)"), {})},
        {"LeftRightAroundTallMatrix",
         filled(QStringLiteral("\\left(").repeated(60) + QStringLiteral("\\begin{matrix}"), QStringLiteral("a\\\\"),
                QStringLiteral("\\end{matrix}") + QStringLiteral("\\right)").repeated(60))},
        {"MatrixWide",
         filled(QStringLiteral("\\begin{pmatrix}"), QStringLiteral("a&"), QStringLiteral("a\\end{pmatrix}"))},
        {"MatrixBig",
         filled(QStringLiteral("\\begin{bmatrix}"), QStringLiteral("a&b&c&d\\\\"), QStringLiteral("\\end{bmatrix}"))},
        {"OverlinesAndAccents",
         filled({}, nested(QStringLiteral("\\overline{\\hat{"), QStringLiteral("x"), QStringLiteral("}}"), 32), {})},
    };
    return sources;
}

void FormulaAdversarial(benchmark::State& state, const QString& source) {
    MathTypesetter& typesetter = defaultMathTypesetter();
    for (auto _ : state) {
        auto error = FormulaRenderer::error(source);
        auto layout = error ? nullptr : typesetter.layout(source, 24, Qt::black);
        benchmark::DoNotOptimize(error);
        benchmark::DoNotOptimize(layout);
    }
    state.SetLabel(FormulaRenderer::error(source).value_or(QStringLiteral("OK")).toStdString());
}

void registerAll() {
    auto* bench = benchmark::RegisterBenchmark("FormulaCheckAndLayout", FormulaCheckAndLayout);
    bench->DenseRange(0, int(corpus().size()) - 1)->Unit(benchmark::kMicrosecond)->MinTime(0.02);
    for (const auto& [name, source] : adversarial()) {
        benchmark::RegisterBenchmark((std::string("FormulaAdversarial/") + name).c_str(), FormulaAdversarial, source)
            ->Unit(benchmark::kMillisecond);
    }
}

// The whole corpus, rendered to pictures, without the cache: the codec's cost for a formula-heavy note.
void FormulaImageUncached(benchmark::State& state) {
    for (auto _ : state) {
        FormulaRenderer::clearCache();
        for (const QString& source : corpus())
            benchmark::DoNotOptimize(FormulaRenderer::image(source, 24, Qt::black, 410));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(corpus().size()));
}
BENCHMARK(FormulaImageUncached)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
