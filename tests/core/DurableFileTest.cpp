/*
 * Tests DurableFile::replace, which swaps a file's content for given bytes or for whatever a
 * producer writes to a temporary path. Each test starts from a temporary folder holding only
 * target.txt with "old content". FailingFileSystem records the operations replace asks for, in
 * order, and can be told to fail one of them. The tests check the write, sync, rename and
 * folder-sync order, that any failure before the rename leaves the old content and no stray file,
 * and that system errors carry an Italian description naming the file.
 */
#include "core/DurableFile.h"

#include "core/QuendaError.h"
#include "support/FailingFileSystem.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class DurableFileTest : public ::testing::Test {
protected:
    // Seeds the old content so each test can tell whether replace touched the target.
    void SetUp() override { ASSERT_TRUE(write(m_target, "old content")); }

    static bool write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    static QByteArray read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    /// Everything in the folder, hidden files included.
    QStringList files() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir m_dir;
    // Initialised after m_dir because it is declared after it, so the temporary folder already
    // exists when its path is taken.
    QString m_target = m_dir.filePath(QStringLiteral("target.txt"));
};

TEST_F(DurableFileTest, WritesSyncsAndRenamesThenSyncsTheFolder) {
    FailingFileSystem fileSystem;
    DurableFile::replace(m_target, QByteArray("new content"), fileSystem);
    EXPECT_EQ(fileSystem.operations, (QStringList{"write", "sync", "rename", "sync folder"}));
    EXPECT_EQ(read(m_target), "new content");
    // Only the target remains, so the temporary file was renamed over it rather than left beside
    // it.
    EXPECT_EQ(files(), QStringList{"target.txt"});
}

// Each operation failing in turn: up to the rename the old file stays and nothing is left behind; once
// the rename is done the new content is in place and a failing folder sync is no failure.
TEST_F(DurableFileTest, FailuresBeforeTheRenameChangeNothingAndAFailedFolderSyncIsSuccess) {
    // Each failAt is the 1-based position of the failing operation in the order the first test
    // records: write, sync, rename, sync folder. The fourth has no description because a failed
    // folder sync after the rename is not reported.
    const struct {
        int failAt;
        const char* description;
    } cases[] = {{1, "Spazio esaurito sul dispositivo"},
                 {2, "Errore di input/output"},
                 {3, "Spazio esaurito sul dispositivo"},
                 {4, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failAt);
        FailingFileSystem fileSystem(c.failAt);
        try {
            DurableFile::replace(m_target, QByteArray("new content"), fileSystem);
            EXPECT_EQ(c.description, nullptr) << "no failure reported";
            EXPECT_EQ(read(m_target), "new content");
        } catch (const PlatformError& error) {
            ASSERT_NE(c.description, nullptr) << error.what();
            EXPECT_TRUE(error.description().endsWith(QString::fromUtf8(c.description))) << error.what();
            EXPECT_EQ(read(m_target), "old content");
        }
        EXPECT_EQ(files(), QStringList{"target.txt"});
        // Restores the old content, since a case that succeeded has replaced it.
        ASSERT_TRUE(write(m_target, "old content"));
    }
}

TEST_F(DurableFileTest, AFailingProducerLeavesTheOldFileAndNoTemporary) {
    const auto produce = [](const QString& temporaryPath) {
        // Leaves a partial temporary file before throwing, so the test checks that replace removes
        // it and lets the producer's exception through.
        write(temporaryPath, "half");
        throw QuendaError::invalidContent(QStringLiteral("Interrotto."));
    };
    EXPECT_THROW(DurableFile::replace(m_target, produce), QuendaError);
    EXPECT_EQ(read(m_target), "old content");
    EXPECT_EQ(files(), QStringList{"target.txt"});
}

TEST_F(DurableFileTest, SystemFailuresAreDescribedInItalianWithTheFile) {
    // The parent folder does not exist, so the real file system fails; the description must name
    // that folder and end with the system's Italian message.
    const QString target = m_dir.filePath(QStringLiteral("missing/target.txt"));
    try {
        DurableFile::replace(target, QByteArray("x"));
        ADD_FAILURE() << "no failure reported";
    } catch (const PlatformError& error) {
        EXPECT_TRUE(error.description().contains(QStringLiteral("missing"))) << error.what();
        EXPECT_TRUE(error.description().endsWith(QStringLiteral("File o cartella non esistente"))) << error.what();
    }
}

} // namespace
