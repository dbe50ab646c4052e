// Start-up of the real quenda binary, from launching the process to the window's first paint, on an
// empty data folder and on the heavy library; and, on the heavy library, until the library has opened.
// On the heavy library the window must paint while the library is still loading: an iteration whose
// first paint did not show the loading state fails. (An empty library may open before the first paint.)
//
// The process is driven through the automation plugin (tools/automation), offscreen.

#include "HeavyLibraryFolder.h"
#include "QtBenchmarkMain.h"

#include "tests/support/QuendaProcess.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

namespace {

const QString kLoadingText = QStringLiteral("Apro la tua libreria…");

enum class Until { firstPaint, libraryOpen };

void startUp(benchmark::State& state, const QString& dataDirectory, Until until, bool whileLoading = true) {
    for (auto _ : state) {
        QTemporaryDir runtime;
        QElapsedTimer timer;
        timer.start();
        QuendaProcess quenda({dataDirectory, runtime.path(), {}, kLoadingText});
        const QString painted = quenda.nextLine();
        if (until == Until::libraryOpen && painted == u"painted showing" &&
            quenda.command(QStringLiteral("gone ") + kLoadingText) != u"ok")
            state.SkipWithError("the library did not open");
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!painted.startsWith(u"painted")) {
            state.SkipWithError("the window never painted");
            break;
        }
        if (whileLoading && painted != u"painted showing") {
            state.SkipWithError("the first paint did not show the loading state");
            break;
        }
    }
}

void BM_FirstPaintEmptyFolder(benchmark::State& state) {
    QTemporaryDir empty;
    startUp(state, empty.path(), Until::firstPaint, false);
}
BENCHMARK(BM_FirstPaintEmptyFolder)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);

void BM_FirstPaintHeavyLibrary(benchmark::State& state) {
    startUp(state, HeavyLibraryFolder::shared().root.path(), Until::firstPaint);
}
BENCHMARK(BM_FirstPaintHeavyLibrary)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);

void BM_LibraryOpenHeavyLibrary(benchmark::State& state) {
    startUp(state, HeavyLibraryFolder::shared().root.path(), Until::libraryOpen);
}
BENCHMARK(BM_LibraryOpenHeavyLibrary)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

} // namespace

int main(int argc, char** argv) {
    return runQtBenchmarks(argc, argv);
}
