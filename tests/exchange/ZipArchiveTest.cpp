/*
 * Exercises ZipArchive end to end: archives are either written through ZipArchive::create, addFile
 * and commit, or hand-built with the zipfixtures helpers so that headers can lie, and then read
 * back through open, entries and extract. The fixture gives each test its own temporary directory,
 * and extractAll gathers every chunk the archive hands out together with the Extraction result.
 * Tests cover content round trips, chunk bounds on both the provider and consumer side, and errors
 * thrown from callbacks. They also cover entry kinds, hostile names, size limits against bombs and
 * lying headers, CRC mismatches, corrupt archives and the Italian error descriptions users see.
 */
#include "exchange/ZipArchive.h"

#include "exchange/ZipFixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zipfixtures;
using Kind = ZipArchive::EntryKind;

namespace {

// Each test gets a fresh QTemporaryDir, deleted with the fixture, so files written by one test
// never leak into another.
class ZipArchiveTest : public ::testing::Test {
protected:
    QString pathOf(const QString& name) const { return m_dir.filePath(name); }

    // Serialises hand-built entries with buildZip and writes them under the fixture directory.
    // Repeated calls with the default name overwrite the same raw.zip.
    QString writeRaw(const QList<RawEntry>& entries, const QString& name = QStringLiteral("raw.zip")) {
        writeFile(pathOf(name), buildZip(entries));
        return pathOf(name);
    }

    // Deterministic test content that varies with position. The i / 251 term shifts the sequence
    // every 251 bytes, so it does not simply repeat every 256: byte 1 is 7, byte 251 is (1757 + 1)
    // & 0xff = 222.
    static QByteArray patterned(qsizetype size) {
        QByteArray bytes(size, '\0');
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = char((i * 7 + i / 251) & 0xff);
        return bytes;
    }

    // Everything one extraction produced: the returned Extraction, the concatenated chunks, how
    // many chunks there were and the largest, for checking chunk bounds.
    struct Collected {
        ZipArchive::Extraction extraction;
        QByteArray bytes;
        int chunks = 0;
        qsizetype largestChunk = 0;
    };

    // The default limit of 1 << 30, which is 1 GiB, never binds in these tests. Tests that probe
    // limits pass their own.
    static Collected extractAll(const ZipArchive& archive, const ZipArchive::Entry& entry,
                                std::uint64_t limit = 1 << 30) {
        Collected collected;
        // extract calls the lambda once per chunk, and the chunks are appended in delivery order,
        // so bytes equals the entry's content only if no chunk is lost or reordered.
        collected.extraction = archive.extract(entry, limit, [&](QByteArrayView chunk) {
            collected.bytes += chunk;
            ++collected.chunks;
            collected.largestChunk = std::max(collected.largestChunk, chunk.size());
        });
        return collected;
    }

    QTemporaryDir m_dir;
};

TEST_F(ZipArchiveTest, WrittenEntriesReadBackInOrderWithSizesAndCRC) {
    // The 12-byte JSON fragment repeated 5000 times gives 60,000 highly repetitive bytes, which
    // deflate shrinks a lot.
    const QByteArray library = QByteArray("{\"decks\":[]}").repeated(5000);
    const QByteArray image = patterned(100'000);
    const QString path = pathOf("round.zip");
    {
        ZipArchive archive = ZipArchive::create(path);
        archive.addFile("manifest.json", QByteArray("{}"), Instant(), ZipArchive::Compression::deflate);
        archive.addFile("library.json", library, Instant(), ZipArchive::Compression::deflate);
        archive.addFile("media/a.png", image, Instant(), ZipArchive::Compression::stored);
        archive.addFile("empty", QByteArray(), Instant(), ZipArchive::Compression::stored);
        archive.commit();
    }

    const ZipArchive archive = ZipArchive::open(path);
    const QList<ZipArchive::Entry> entries = archive.entries();
    ASSERT_EQ(entries.size(), 4);
    const QList<QByteArray> contents{"{}", library, image, {}};
    const QStringList names{"manifest.json", "library.json", "media/a.png", "empty"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i].toStdString());
        // Entries come back in addFile order, with index equal to position.
        EXPECT_EQ(entries[i].index, std::uint64_t(i));
        EXPECT_EQ(entries[i].kind, Kind::file);
        EXPECT_EQ(entries[i].path, names[i]);
        EXPECT_EQ(entries[i].declaredSize, std::uint64_t(contents[i].size()));
        EXPECT_EQ(entries[i].storedCRC, crcOf(contents[i]));
        const Collected collected = extractAll(archive, entries[i]);
        EXPECT_EQ(collected.bytes, contents[i]);
        EXPECT_EQ(collected.extraction.crc, crcOf(contents[i]));
        EXPECT_EQ(collected.extraction.size, std::uint64_t(contents[i].size()));
        // The consumer is never handed more than kChunkSize bytes at a time, even for the
        // 100,000-byte stored image.
        EXPECT_LE(collected.largestChunk, ZipArchive::kChunkSize);
    }
    // Stored means the image bytes stand in the file as they are; the library was compressed.
    const QByteArray file = readFile(path);
    EXPECT_TRUE(file.contains(image));
    // Bound: 100,000 image bytes plus 60,000 / 10 = 6,000, so the compressed library and every
    // header together must fit in under 6,000 bytes.
    EXPECT_LT(file.size(), image.size() + library.size() / 10);
    // Every entry is a regular Unix file with permissions 0644.
    int directoryRecords = 0;
    // Walks each central directory record by its signature. Offset 5 is the high byte of "version
    // made by" (the host system), and offsets 40 and 41 are the upper half of the external
    // attributes, where Unix stores the mode.
    for (qsizetype at = file.indexOf("PK\x01\x02"); at >= 0; at = file.indexOf("PK\x01\x02", at + 4)) {
        ++directoryRecords;
        EXPECT_EQ(std::uint8_t(file[at + 5]), 3) << "made by Unix";
        const auto attributes = std::uint32_t(std::uint8_t(file[at + 40])) | std::uint32_t(std::uint8_t(file[at + 41]))
                                                                                 << 8;
        EXPECT_EQ(attributes, 0100644u);
    }
    EXPECT_EQ(directoryRecords, 4);
}

TEST_F(ZipArchiveTest, ProviderIsAskedForChunksOfAtMost16KiB) {
    const QString path = pathOf("chunks.zip");
    std::int64_t largestRequest = 0;
    std::int64_t produced = 0;
    constexpr std::int64_t size = 200'000;
    ZipArchive archive = ZipArchive::create(path);
    // The provider fills at most capacity bytes and returns how many it wrote. Once produced
    // reaches size it returns 0.
    archive.addFile("big", size, Instant(), ZipArchive::Compression::stored, [&](char* buffer, std::int64_t capacity) {
        largestRequest = std::max(largestRequest, capacity);
        const std::int64_t count = std::min(capacity, size - produced);
        std::fill_n(buffer, count, 'x');
        produced += count;
        return count;
    });
    archive.commit();
    EXPECT_EQ(produced, size);
    EXPECT_LE(largestRequest, ZipArchive::kChunkSize);
    // The declared size given to addFile is what ends up in the directory.
    EXPECT_EQ(ZipArchive::open(path).entries().at(0).declaredSize, std::uint64_t(size));
}

TEST_F(ZipArchiveTest, ProviderThatBreaksItsDeclaredSizeFailsTheCommitAndWritesNothing) {
    // One byte short of and one byte beyond the declared 100, so both directions of the mismatch
    // are checked.
    for (const qsizetype actual : {99, 101}) {
        SCOPED_TRACE(actual);
        const QString path = pathOf(QStringLiteral("lying%1.zip").arg(actual));
        const QByteArray data(actual, 'a');
        ZipArchive archive = ZipArchive::create(path);
        std::int64_t offset = 0;
        archive.addFile("x", 100, Instant(), ZipArchive::Compression::deflate,
                        [&](char* buffer, std::int64_t capacity) {
                            const std::int64_t count = std::min<std::int64_t>(capacity, data.size() - offset);
                            std::copy_n(data.constData() + offset, count, buffer);
                            offset += count;
                            return count;
                        });
        EXPECT_THROW(archive.commit(), PlatformError);
        // A failed commit leaves no archive at the target path.
        EXPECT_FALSE(QFileInfo::exists(path));
    }
    // The directory started empty, so listing hidden files too shows that no partial or temporary
    // file survives either case.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList()) << "no temporary file left";
}

TEST_F(ZipArchiveTest, ProviderErrorPropagatesUnchanged) {
    const QString path = pathOf("failing.zip");
    ZipArchive archive = ZipArchive::create(path);
    archive.addFile("x", 10, Instant(), ZipArchive::Compression::stored,
                    [](char*, std::int64_t) -> std::int64_t { throw QuendaError::invalidContent("fermato"); });
    try {
        archive.commit();
        FAIL() << "commit succeeded";
    } catch (const QuendaError& error) {
        EXPECT_EQ(error, QuendaError::invalidContent("fermato"));
    }
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(ZipArchiveTest, ConsumerErrorStopsTheExtraction) {
    const QString path = writeRaw({{.name = "big", .data = patterned(100'000)}});
    const ZipArchive archive = ZipArchive::open(path);
    int calls = 0;
    // The consumer throws on its first chunk. calls staying at 1 shows that extract stops instead
    // of delivering further chunks after the exception.
    EXPECT_THROW(archive.extract(archive.entries().at(0), 1 << 20,
                                 [&](QByteArrayView) {
                                     ++calls;
                                     throw QuendaError::invalidContent("basta");
                                 }),
                 QuendaError);
    EXPECT_EQ(calls, 1);
}

TEST_F(ZipArchiveTest, EntryKindsComeFromAttributesAndTrailingSlash) {
    // Expected kinds, in order. "dir/" has regular-file attributes but a trailing slash. "unixdir"
    // carries a Unix directory mode. "dosdir" is made by host 0 with the DOS directory bit 0x10.
    // "link" has a symlink mode, and its data is the link target. "fifo" maps to other. "nomode"
    // has neither mode nor slash and counts as a file.
    const QString path = writeRaw({
        {.name = "plain", .data = "x"},
        {.name = "dir/", .data = "", .deflate = false},
        {.name = "unixdir", .data = "", .deflate = false, .externalAttributes = kDirectory},
        {.name = "dosdir", .data = "", .deflate = false, .externalAttributes = 0x10, .madeBy = 0},
        {.name = "link", .data = "../../etc/passwd", .deflate = false, .externalAttributes = kSymbolicLink},
        {.name = "fifo", .data = "", .deflate = false, .externalAttributes = kFifo},
        {.name = "nomode", .data = "y", .externalAttributes = 0, .madeBy = 0},
    });
    QList<Kind> kinds;
    for (const auto& entry : ZipArchive::open(path).entries())
        kinds.append(entry.kind);
    EXPECT_EQ(kinds, (QList<Kind>{Kind::file, Kind::directory, Kind::directory, Kind::directory, Kind::symbolicLink,
                                  Kind::other, Kind::file}));
}

TEST_F(ZipArchiveTest, HostileNamesAndDuplicatesAreListedAsStoredByIndex) {
    // Parent references, an absolute path, a backslash and a duplicated name are all listed
    // verbatim. Each entry's data is its own index, so extracting by Entry proves that the two
    // "dup" entries stay distinct.
    const QList<QByteArray> names{"../x", "media/../library.json", "/etc/passwd", "media\\a.png", "dup", "dup"};
    QList<RawEntry> raw;
    for (int i = 0; i < names.size(); ++i)
        raw.append({.name = names[i], .data = QByteArray::number(i)});
    const ZipArchive archive = ZipArchive::open(writeRaw(raw));
    const auto entries = archive.entries();
    ASSERT_EQ(entries.size(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        EXPECT_EQ(entries[i].path, QString::fromUtf8(names[i]));
        EXPECT_EQ(extractAll(archive, entries[i]).bytes, QByteArray::number(i)) << "each duplicate is its own entry";
    }
}

TEST_F(ZipArchiveTest, ManyEntriesAreAllEnumerated) {
    const QString path = pathOf("many.zip");
    {
        ZipArchive archive = ZipArchive::create(path);
        const QByteArray byte("x");
        for (int i = 0; i < 10'003; ++i)
            archive.addFile(QStringLiteral("media/%1").arg(i), byte, Instant(), ZipArchive::Compression::stored);
        archive.commit();
    }
    const auto entries = ZipArchive::open(path).entries();
    ASSERT_EQ(entries.size(), 10'003);
    // The last path shows that enumeration reaches the final entry in order, not just that the
    // count matches.
    EXPECT_EQ(entries.last().path, "media/10002");
}

TEST_F(ZipArchiveTest, ZipBombStopsAtTheLimitWithoutInflatingFurther) {
    // 1 GiB of zeros in about 1 MB of archive, honestly declared.
    constexpr int mebibytes = 1024;
    RawEntry bomb{.name = "library.json", .compressed = zeroBomb(mebibytes)};
    // 1024 << 20 is 1 GiB, matching the real inflated size, so the limit, not a header lie, is
    // what must stop it.
    bomb.declaredSize = std::uint32_t(mebibytes) << 20;
    const ZipArchive archive = ZipArchive::open(writeRaw({bomb}));
    const auto entry = archive.entries().at(0);
    EXPECT_EQ(entry.declaredSize, std::uint64_t(1) << 30);
    std::uint64_t handed = 0;
    // The limit is 32 << 20, which is 32 MiB: extraction throws EntryTooLarge, and the consumer
    // has received no more than that by then.
    EXPECT_THROW(archive.extract(entry, 32 << 20, [&](QByteArrayView chunk) { handed += chunk.size(); }),
                 ZipArchive::EntryTooLarge);
    EXPECT_LE(handed, std::uint64_t(32) << 20);
}

TEST_F(ZipArchiveTest, DeclaredSizeThatLiesInEitherDirectionIsVisibleToTheCaller) {
    const QByteArray data = patterned(200'000);
    const QString path = pathOf("honest.zip");
    {
        ZipArchive archive = ZipArchive::create(path);
        archive.addFile("deflated", data, Instant(), ZipArchive::Compression::deflate);
        archive.addFile("stored", data, Instant(), ZipArchive::Compression::stored);
        archive.commit();
    }
    const QByteArray honest = readFile(path);
    for (const QByteArray& name : {QByteArray("deflated"), QByteArray("stored")}) {
        SCOPED_TRACE(name.toStdString());
        // Smaller than the truth: bounded by the declared size, the extraction stops.
        QByteArray smaller = honest;
        // patchField returns 2 when it rewrote both the local header and the central record for
        // this name.
        ASSERT_EQ(patchField(smaller, name, kLocalUncompressedSize, kCentralUncompressedSize, 1024), 2);
        writeFile(pathOf("smaller.zip"), smaller);
        {
            const ZipArchive archive = ZipArchive::open(pathOf("smaller.zip"));
            const auto entry = archive.entries().at(name == "deflated" ? 0 : 1);
            EXPECT_EQ(entry.declaredSize, 1024u);
            // With the limit equal to the declared 1024 bytes and 200,000 real bytes, the limit is
            // exceeded, so EntryTooLarge.
            EXPECT_THROW(extractAll(archive, entry, entry.declaredSize), ZipArchive::EntryTooLarge);
        }
        // Larger than the truth: fewer bytes come out than declared, or libzip refuses; never more.
        QByteArray larger = honest;
        ASSERT_EQ(patchField(larger, name, kLocalUncompressedSize, kCentralUncompressedSize, 400'000), 2);
        writeFile(pathOf("larger.zip"), larger);
        {
            const ZipArchive archive = ZipArchive::open(pathOf("larger.zip"));
            const auto entry = archive.entries().at(name == "deflated" ? 0 : 1);
            EXPECT_EQ(entry.declaredSize, 400'000u);
            try {
                const Collected collected = extractAll(archive, entry, entry.declaredSize);
                // Only 200,000 bytes exist against 400,000 declared. If libzip does not refuse,
                // the reported size must differ from the declaration, so the caller can detect the
                // lie.
                EXPECT_NE(collected.extraction.size, entry.declaredSize);
            } catch (const PlatformError&) {
            }
        }
    }
}

TEST_F(ZipArchiveTest, CRCMismatchIsReportedThroughTheComputedCRC) {
    const QByteArray data = patterned(50'000);
    for (const bool deflate : {true, false}) {
        SCOPED_TRACE(deflate);
        // The stored CRC differs from the true one in its lowest bit only.
        const QString path = writeRaw({{.name = "x", .data = data, .deflate = deflate, .crc = crcOf(data) ^ 1}});
        const ZipArchive archive = ZipArchive::open(path);
        const auto entry = archive.entries().at(0);
        const Collected collected = extractAll(archive, entry);
        EXPECT_EQ(collected.bytes, data);
        EXPECT_EQ(collected.extraction.crc, crcOf(data));
        // Extraction still delivers the data. The mismatch shows up only as extraction.crc
        // differing from storedCRC, which the caller must compare.
        EXPECT_NE(collected.extraction.crc, entry.storedCRC);
    }
}

TEST_F(ZipArchiveTest, TruncatedArchiveAndNonZipFilesCannotBeOpened) {
    const QByteArray zip = buildZip({{.name = "a", .data = patterned(10'000)}});
    // Cases: half the archive; the archive minus its last 10 bytes, which cuts into the end
    // record; plain text; an empty file; and a bare local header signature with nothing after it.
    const QList<QByteArray> broken{zip.left(zip.size() / 2), zip.left(zip.size() - 10), QByteArray("not a zip at all"),
                                   QByteArray(), QByteArray("PK\x03\x04", 4)};
    for (int i = 0; i < broken.size(); ++i) {
        SCOPED_TRACE(i);
        writeFile(pathOf("broken.zip"), broken[i]);
        EXPECT_THROW(ZipArchive::open(pathOf("broken.zip")), PlatformError);
    }
    // A path that does not exist fails the same way as a broken file.
    EXPECT_THROW(ZipArchive::open(pathOf("missing.zip")), PlatformError);
}

// What libzip says about a broken archive reaches the user: it must be Italian, and say what is wrong.
TEST_F(ZipArchiveTest, HostileArchivesAreDescribedInItalian) {
    const QByteArray honest = buildZip({{.name = "a", .data = patterned(10'000)}});
    // Offsets of the central directory record and of the end record. The patches below are
    // relative to them: end + 8 and end + 10 are the entry counts, end + 4 is the disk number,
    // byte 6 of the local header and central + 8 hold the general-purpose flags whose bit 0 marks
    // encryption, and central + 42 is the low byte of the local header offset.
    const qsizetype central = honest.indexOf("PK\x01\x02");
    const qsizetype end = honest.indexOf("PK\x05\x06");
    const auto patched = [&honest](std::initializer_list<std::pair<qsizetype, char>> bytes) {
        QByteArray zip = honest;
        for (const auto& [at, value] : bytes)
            zip[at] = value;
        return zip;
    };
    // Flipping bits in every seventh byte from byte 10 onward corrupts the deflate stream, while
    // buildZip still writes the true CRC and size of the data.
    QByteArray garbage = rawDeflate(patterned(10'000));
    for (qsizetype i = 10; i < garbage.size(); i += 7)
        garbage[i] = char(garbage[i] ^ 0x5a);
    const QString damaged = QStringLiteral("L’archivio ZIP è danneggiato.");
    const struct {
        const char* name;
        QByteArray zip;
        QString description; // of opening it, or else of extracting its entry
    } cases[] = {
        {"plain text", "solo testo", QStringLiteral("Il file non è un archivio ZIP.")},
        {"cut in half", honest.left(honest.size() / 2), QStringLiteral("Il file non è un archivio ZIP.")},
        {"entry count lies", patched({{end + 8, 5}, {end + 10, 5}}), damaged},
        {"split over disks", patched({{end + 4, 1}}),
         QStringLiteral("Gli archivi ZIP divisi in più parti non sono supportati.")},
        {"encrypted entry", patched({{6, 1}, {central + 8, 1}}),
         QStringLiteral("L’archivio ZIP è protetto da password e non può essere letto.")},
        {"entry data not at its offset", patched({{central + 42, 0x40}}), damaged},
        {"compressed data damaged", buildZip({{.name = "a", .data = patterned(10'000), .compressed = garbage}}),
         damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(pathOf("hostile.zip"), c.zip);
        // A placeholder, so that a case which unexpectedly succeeds fails with a readable mismatch
        // instead of an empty string.
        QString description = QStringLiteral("<no error>");
        try {
            const ZipArchive archive = ZipArchive::open(pathOf("hostile.zip"));
            // Extraction is reached only if open succeeded, so description comes from whichever
            // step failed first.
            extractAll(archive, archive.entry(0));
        } catch (const PlatformError& error) {
            description = error.description();
        }
        EXPECT_EQ(description, c.description);
    }

    try {
        ZipArchive::open(pathOf("missing.zip"));
        ADD_FAILURE() << "a missing archive was opened";
    } catch (const PlatformError& error) {
        // For a missing file the description is the path, a colon, and the Italian system message.
        EXPECT_EQ(error.description(), pathOf("missing.zip") + QStringLiteral(": File o cartella non esistente"));
    }
    // 0xFFFFFFFF stands for "4 GiB or more, see the zip64 field"; without the field libzip says "No such file".
    writeFile(pathOf("huge.zip"), buildZip({{.name = "a", .data = "x", .declaredSize = 0xffffffffu}}));
    EXPECT_THROW(ZipArchive::open(pathOf("huge.zip")), ZipArchive::OversizedEntry);
}

TEST_F(ZipArchiveTest, CorruptCompressedDataFailsAsPlatformError) {
    QByteArray garbage = rawDeflate(patterned(30'000));
    for (qsizetype i = 10; i < garbage.size(); i += 7)
        garbage[i] = char(garbage[i] ^ 0x5a);
    RawEntry entry{.name = "x", .data = patterned(30'000), .compressed = garbage};
    const ZipArchive archive = ZipArchive::open(writeRaw({entry}));
    try {
        // The limit equals the true size, so EntryTooLarge cannot mask the corruption. The damage
        // must either raise PlatformError or yield a CRC that differs from the real data's; it
        // must never pass as correct content.
        const Collected collected = extractAll(archive, archive.entries().at(0), 30'000);
        EXPECT_NE(collected.extraction.crc, crcOf(patterned(30'000)));
    } catch (const PlatformError&) {
    }
}

} // namespace
