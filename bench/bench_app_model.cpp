// The application model on the heavy library: `start` (open, migration check, full load) and one rating
// end to end (schedule, recordReview, refresh of the snapshot, next queue), as the review screen does it.
//
// The library file is written once per run into a temporary folder, or copied there from the data folder
// that QUENDA_BENCH_DATA_DIR names (see `make bench-heavy`), which saves generating it; the page cache
// is warm. The rating benchmark times each rating and reports its median and 99th percentile.

#include "HeavyLibraryFolder.h"
#include "QtBenchmarkMain.h"
#include "app/services/AppModel.h"
#include "tests/support/Futures.h"
#include "tests/support/TestClock.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <algorithm>
#include <vector>

namespace {

void BM_AppModelStart(benchmark::State& state) {
    HeavyLibraryFolder& folder = HeavyLibraryFolder::shared();
    for (auto _ : state) {
        TestClock clock(folder.lastReview.addingSeconds(60));
        AppModel model(folder.root.path(), clock);
        waitFor(model.start());
        if (model.startupError())
            state.SkipWithError(model.startupError()->toUtf8().constData());
        benchmark::DoNotOptimize(model.library().reviews.size());
    }
}
BENCHMARK(BM_AppModelStart)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

void BM_RateOneCardEndToEnd(benchmark::State& state) {
    HeavyLibraryFolder& folder = HeavyLibraryFolder::shared();
    // The next evening's session: hundreds of cards are due, enough for every rating timed here.
    TestClock clock(folder.lastReview.addingSeconds(86400));
    AppModel model(folder.root.path(), clock);
    waitFor(model.start());
    std::vector<double> milliseconds;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const QList<Flashcard> queue = model.queue();
        if (queue.isEmpty()) {
            state.SkipWithError("the queue ran dry");
            break;
        }
        if (!waitFor(model.review(queue.first(), ReviewRating::good)).result())
            state.SkipWithError("the review was refused");
        benchmark::DoNotOptimize(model.queue().size());
        const double elapsed = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(elapsed / 1e3);
        milliseconds.push_back(elapsed);
        // Now and then the user pauses for longer than the backup delay, as in a real session.
        clock.advance(milliseconds.size() % 10 == 0 ? 7 : 1);
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    if (!milliseconds.empty()) {
        state.counters["p50_ms"] = milliseconds[milliseconds.size() / 2];
        state.counters["p99_ms"] = milliseconds[(milliseconds.size() * 99) / 100];
    }
}
BENCHMARK(BM_RateOneCardEndToEnd)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(100)->Repetitions(3);

} // namespace

int main(int argc, char** argv) {
    return runQtBenchmarks(argc, argv);
}
