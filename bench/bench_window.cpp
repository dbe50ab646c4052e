// The main window's pages on the heavy library (24 decks, 20,000 notes, 40,000 cards): what it costs to
// redraw the page that shows a change of the library, and one keystroke of a search over every note.

#include "HeavyLibraryFolder.h"
#include "app/services/AppModel.h"
#include "app/ui/ActivityView.h"
#include "app/ui/DeckPage.h"
#include "app/ui/LibraryPage.h"
#include "app/ui/NoteList.h"
#include "app/ui/RootView.h"
#include "app/ui/Sidebar.h"
#include "app/ui/TodayPage.h"
#include "tests/support/Futures.h"
#include "tests/support/TestClock.h"

#include <benchmark/benchmark.h>

#include <QApplication>

namespace {

// A shown root view over the heavy library, a minute after its last review.
struct HeavyWindow {
    TestClock clock{HeavyLibraryFolder::shared().lastReview.addingSeconds(60)};
    AppModel model{HeavyLibraryFolder::shared().root.path(), clock};
    RootView view{model};

    HeavyWindow() {
        waitFor(model.start());
        view.resize(1240, 820);
        view.show();
        QCoreApplication::processEvents();
    }
};

HeavyWindow& window() {
    static HeavyWindow heavy;
    return heavy;
}

void BM_TodayPageRefresh(benchmark::State& state) {
    HeavyWindow& heavy = window();
    heavy.view.select(NavigationItem::today());
    for (auto _ : state)
        heavy.view.todayPage()->refresh();
}
BENCHMARK(BM_TodayPageRefresh)->Unit(benchmark::kMillisecond);

void BM_LibraryGridRefresh(benchmark::State& state) {
    HeavyWindow& heavy = window();
    heavy.view.select(NavigationItem::library());
    for (auto _ : state)
        heavy.view.libraryPage()->refresh();
}
BENCHMARK(BM_LibraryGridRefresh)->Unit(benchmark::kMillisecond);

// Each keystroke filters every note of the library and shows the matches as rows.
void BM_LibrarySearchKeystroke(benchmark::State& state) {
    HeavyWindow& heavy = window();
    heavy.view.select(NavigationItem::library());
    bool longer = false;
    for (auto _ : state) {
        heavy.model.setSearch(longer ? QStringLiteral("ma") : QStringLiteral("m"));
        longer = !longer;
    }
    state.counters["rows"] = double(heavy.view.libraryPage()->noteList()->count());
    heavy.model.setSearch(QString());
}
BENCHMARK(BM_LibrarySearchKeystroke)->Unit(benchmark::kMillisecond);

void BM_DeckPageRefresh(benchmark::State& state) {
    HeavyWindow& heavy = window();
    heavy.view.select(NavigationItem::deck(heavy.model.library().decks.first().id));
    for (auto _ : state)
        heavy.view.deckPage()->refresh();
    state.counters["rows"] = double(heavy.view.deckPage()->noteList()->count());
}
BENCHMARK(BM_DeckPageRefresh)->Unit(benchmark::kMillisecond);

// The activity page over the whole review history: the tiles and the week from every standing review.
void BM_ActivityPageRefresh(benchmark::State& state) {
    HeavyWindow& heavy = window();
    heavy.view.select(NavigationItem::activity());
    for (auto _ : state)
        heavy.view.activityPage()->refresh();
    state.counters["reviews"] = double(heavy.model.library().reviews.size());
}
BENCHMARK(BM_ActivityPageRefresh)->Unit(benchmark::kMillisecond);

// A deck page's rows painted once: only the rows in view cost anything.
void BM_DeckPagePaint(benchmark::State& state) {
    HeavyWindow& heavy = window();
    heavy.view.select(NavigationItem::deck(heavy.model.library().decks.first().id));
    for (auto _ : state)
        benchmark::DoNotOptimize(heavy.view.grab());
}
BENCHMARK(BM_DeckPagePaint)->Unit(benchmark::kMillisecond);

void BM_SidebarRefresh(benchmark::State& state) {
    HeavyWindow& heavy = window();
    for (auto _ : state)
        heavy.view.sidebar()->refresh();
}
BENCHMARK(BM_SidebarRefresh)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
