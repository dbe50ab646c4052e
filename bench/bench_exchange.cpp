// Package write and read against `zip -r` and `unzip -t` on the same content (200 images of 1 MiB of
// incompressible bytes and a library.json of about 30 MB), `unzip -t` on the package itself, and the CSV
// reader on 50,000 rows.
//
// Run: ./build/bench/bench_exchange --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
// and compare the medians of Package* with their Zip*/Unzip* peers. On a busy machine compare CPU
// times: the CPU column for our code, the commandCPU_s counter for the tools (they run as children).

#include "core/CardFactory.h"
#include "core/MediaIdentifier.h"
#include "core/RecordJson.h"
#include "exchange/CSVExchange.h"
#include "exchange/QuendaPackage.h"
#include "exchange/Sha256.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>

namespace {

// 1 << 20 is 1,048,576 bytes per image, so 200 images make about 209.7 MB of media.
constexpr int kImages = 200;
constexpr qsizetype kImageBytes = 1 << 20;
constexpr int kNotes = 20'000;
constexpr int kReviewsPerCard = 1;
// A fixed moment passed to every package write and read and to the CSV reader, so that runs
// compare like with like.
constexpr Instant kNow = Instant::fromUnixSeconds(1765450800);

// Fractional seconds become milliseconds: 1.65e9 + 3 becomes 1,650,000,003,000.
Instant at(double unixSeconds) {
    return Instant::fromUnixMilliseconds(unixSeconds * 1000);
}

// A failed open or a short write aborts the whole run instead of measuring a partial workload.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::abort();
}

/// The shared content, built once: the media folder, the snapshot, a written package and the same
/// content as plain files for the command-line tools.
struct Workload {
    QTemporaryDir dir;
    // These initialisers call dir.filePath, so they rely on dir being declared, and therefore
    // constructed, before them. Moving dir below them would read an unbuilt object.
    QString media = dir.filePath("Media");
    QString package = dir.filePath("library.quenda");
    QString plain = dir.filePath("plain");
    LibrarySnapshot snapshot;
    // Size of the encoded library.json. setCounters adds it to the image bytes.
    qsizetype libraryBytes = 0;

    Workload() {
        QDir().mkpath(media);
        QDir().mkpath(plain + "/media");
        // A fixed seed gives the same image bytes, and so the same digest names, on every run.
        QRandomGenerator random(42);
        QStringList images;
        for (int i = 0; i < kImages; ++i) {
            QByteArray bytes(kImageBytes, Qt::Uninitialized);
            // Fills the buffer one 32-bit word at a time (1 MiB / 4 = 262,144 words) with random
            // bytes that compression cannot shrink.
            random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
            // Each image is named by its content digest plus .jpg. Both the media folder and the
            // plain tree use the same name.
            const QString identifier = MediaIdentifier::digest(bytes) + ".jpg";
            writeFile(QDir(media).filePath(identifier), bytes);
            writeFile(plain + "/media/" + identifier, bytes);
            images.append(identifier);
        }

        // One review-stage memory state is shared by every card and serves as both the before and
        // the after state of each review event.
        const MemoryState reviewed{.due = at(1'700'500'000),
                                   .stability = 12.5,
                                   .difficulty = 4.75,
                                   .elapsedDays = 3,
                                   .scheduledDays = 12,
                                   .reps = 4,
                                   .lapses = 1,
                                   .stage = MemoryStage::review,
                                   .lastReview = at(1'700'000'000)};
        snapshot.libraryID = Uuid::createRandom();
        snapshot.decks = {Deck{Uuid::createRandom(), "Vocabolario", "", "book", "4F5FE7", at(1.6e9), at(1.6e9)}};
        for (int i = 0; i < kNotes; ++i) {
            Note note{.id = Uuid::createRandom(),
                      .deckID = snapshot.decks[0].id,
                      .kind = NoteKind::basic,
                      .front = QStringLiteral("Domanda numero %1: come si dice questa parola in inglese?").arg(i),
                      .back = QStringLiteral("Risposta numero %1, con un esempio d’uso nella frase. %2")
                                  .arg(i)
                                  .arg(QStringLiteral("Spiegazione più lunga della risposta. ").repeated(8)),
                      .tags = {"lessico", QStringLiteral("lezione-%1").arg(i % 40)}};
            // Only the first 200 notes carry an image, one distinct image each.
            if (i < kImages)
                note.imageID = images[i];
            note.createdAt = note.updatedAt = at(1.65e9 + i);
            // The loop variable is a copy, so its memory can be set before it is appended.
            for (Flashcard card : CardFactory::cards(note, {}, at(1.65e9))) {
                card.memory = reviewed;
                // Review r is dated r days before 1.7e9 seconds. With kReviewsPerCard at 1, only r
                // = 0 runs.
                for (int r = 0; r < kReviewsPerCard; ++r)
                    snapshot.reviews.append(ReviewEvent{Uuid::createRandom(), card.id, at(1.7e9 - r * 86400.0),
                                                        ReviewRating::good, reviewed, reviewed, "fsrs-6-default-v1",
                                                        0.9, std::nullopt});
                snapshot.cards.append(card);
            }
            snapshot.notes.append(note);
        }
        const QByteArray library = RecordJson::encode(snapshot, JsonForm::package);
        libraryBytes = library.size();
        writeFile(plain + "/library.json", library);
        // A placeholder manifest, so that the zip command below finds every entry it names.
        writeFile(plain + "/manifest.json", "{}");
        QuendaPackage::write(snapshot, PackageKind::backup, media, QUrl::fromLocalFile(package), kNow);
        // Builds plain.zip once, for UnzipTestCommand. ZipCommand writes its own zipped.zip on
        // each iteration.
        run(QStringLiteral("cd '%1' && zip -q -r ../plain.zip manifest.json library.json media").arg(plain));
    }

    /// Runs a shell command and returns the CPU seconds its processes used.
    static double run(const QString& command) {
        // RUSAGE_CHILDREN counts only children that have ended and been waited for. std::system
        // waits for its child, so the difference between the two readings is this command's CPU.
        const double before = childCPUSeconds();
        if (std::system(command.toLocal8Bit().constData()) != 0)
            std::abort();
        return childCPUSeconds() - before;
    }

    static double childCPUSeconds() {
        struct rusage usage;
        getrusage(RUSAGE_CHILDREN, &usage);
        // Adds user and system time, with microseconds scaled by 1e6: 1 s plus 500,000 µs gives
        // 1.5.
        return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
};

Workload& workload() {
    // Built on the first call, so the heavy setup happens once and only when a benchmark needs it.
    // Every benchmark then shares it.
    static Workload instance;
    return instance;
}

void setCounters(benchmark::State& state) {
    // Bytes per iteration are library.json plus the 200 images: a 30 MB library gives about 239.7
    // MB.
    const double bytes = double(workload().libraryBytes) + double(kImages) * double(kImageBytes);
    state.counters["MB"] = bytes / 1e6;
    state.counters["libraryMB"] = double(workload().libraryBytes) / 1e6;
    state.SetBytesProcessed(std::int64_t(bytes) * state.iterations());
}

void PackageWrite(benchmark::State& state) {
    Workload& w = workload();
    // Writes to its own file, so the package that PackageRead and UnzipTestPackage use stays
    // untouched.
    const QUrl to = QUrl::fromLocalFile(w.dir.filePath("written.quenda"));
    for (auto _ : state)
        QuendaPackage::write(w.snapshot, PackageKind::backup, w.media, to, kNow);
    setCounters(state);
}

void ZipCommand(benchmark::State& state) {
    Workload& w = workload();
    double cpu = 0;
    for (auto _ : state) {
        // The old archive is removed first, because zip -r on an existing archive updates it
        // instead of writing a new one.
        QFile::remove(w.dir.filePath("zipped.zip"));
        cpu += Workload::run(
            QStringLiteral("cd '%1' && zip -q -r ../zipped.zip manifest.json library.json media").arg(w.plain));
    }
    setCounters(state);
    // Average child CPU per iteration. The tools' time never shows in this process's own CPU
    // column.
    state.counters["commandCPU_s"] = cpu / double(state.iterations());
}

void PackageRead(benchmark::State& state) {
    Workload& w = workload();
    const QUrl from = QUrl::fromLocalFile(w.package);
    for (auto _ : state)
        benchmark::DoNotOptimize(QuendaPackage::read(from, kNow, w.dir.path()));
    setCounters(state);
}

void UnzipTestCommand(benchmark::State& state) {
    Workload& w = workload();
    double cpu = 0;
    for (auto _ : state)
        cpu += Workload::run(QStringLiteral("unzip -tqq '%1'").arg(w.dir.filePath("plain.zip")));
    setCounters(state);
    state.counters["commandCPU_s"] = cpu / double(state.iterations());
}

// Loads every image before timing starts, so the hash benchmarks measure hashing without any disk
// reads.
QList<QByteArray> imagesInMemory() {
    const QDir media(workload().media);
    QList<QByteArray> images;
    for (const QString& name : media.entryList(QDir::Files)) {
        QFile file(media.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            std::abort();
        images.append(file.readAll());
    }
    return images;
}

// The same file as PackageRead reads, tested by the tool: the fair peer of PackageRead.
void UnzipTestPackage(benchmark::State& state) {
    Workload& w = workload();
    double cpu = 0;
    for (auto _ : state)
        cpu += Workload::run(QStringLiteral("unzip -tqq '%1'").arg(w.package));
    setCounters(state);
    state.counters["commandCPU_s"] = cpu / double(state.iterations());
}

/// Hashes every image of the workload with `digest`, once an iteration.
template <typename Digest> void hashEveryImage(benchmark::State& state, Digest digest) {
    const QList<QByteArray> images = imagesInMemory();
    for (auto _ : state) {
        for (const QByteArray& image : images)
            benchmark::DoNotOptimize(digest(image));
    }
    // Image count times 1 MiB per iteration turns the timing into a hashing throughput.
    state.SetBytesProcessed(std::int64_t(images.size()) * kImageBytes * state.iterations());
}

// The floor under PackageRead and PackageWrite that the tools do not pay: every image is hashed to prove
// that its content matches its name. Qt's portable SHA-256 first, then libcrypto's, which the package
// reader and writer use.
void Sha256OfImages(benchmark::State& state) {
    hashEveryImage(state, [](const QByteArray& image) { return MediaIdentifier::digest(image); });
}

void Sha256OfImagesLibcrypto(benchmark::State& state) {
    hashEveryImage(state, [](const QByteArray& image) { return Sha256::hex(image); });
}

void CSVRead50000Rows(benchmark::State& state) {
    // A header, then 50,000 rows. The quoted front keeps its comma inside one field, and the tags
    // are separated by semicolons. Row i = 10 gives tag lezione-10 and type reversed, because
    // every tenth row is reversed.
    QString text = QStringLiteral("front,back,tags,type\n");
    for (int i = 0; i < 50'000; ++i)
        text += QStringLiteral("\"Domanda %1, con virgola\",Risposta %1,lessico;lezione-%2,%3\n")
                    .arg(i)
                    .arg(i % 40)
                    .arg(i % 10 == 0 ? "reversed" : "basic");
    const Deck deck{Uuid::createRandom(), "CSV", "", "book", "4F5FE7", {}, {}};
    for (auto _ : state)
        benchmark::DoNotOptimize(CSVExchange::read(text, deck, kNow));
    // Reported as a counter so the output shows how many rows each timing covers.
    state.counters["rows"] = 50'000;
}

} // namespace

// Every benchmark runs one timed iteration measured in wall-clock time, because the tools work in
// child processes outside this process's CPU time. Repetitions come from the command line.
BENCHMARK(PackageWrite)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(ZipCommand)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(PackageRead)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(UnzipTestCommand)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(UnzipTestPackage)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(Sha256OfImages)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(Sha256OfImagesLibcrypto)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(CSVRead50000Rows)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// BENCHMARK_MAIN supplies main. Unlike runQtBenchmarks, it creates no QCoreApplication.
BENCHMARK_MAIN();
