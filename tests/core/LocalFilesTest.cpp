/*
 * Exercises LocalFiles reading and folder creation against real files in a QTemporaryDir that each
 * test fixture owns. writeFile puts bytes on disk and returns the path, and failureOf runs an
 * action and turns a thrown PlatformError into its description, or a marker text when nothing is
 * thrown, so tests can compare failure messages as plain strings.
 */
#include "core/LocalFiles.h"

#include "core/QuendaError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class LocalFilesTest : public ::testing::Test {
protected:
    QString pathOf(const QString& name) const { return m_dir.filePath(name); }
    QString writeFile(const QString& name, const QByteArray& bytes) const {
        QFile file(pathOf(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    // Only PlatformError is caught; any other exception escapes and fails the test.
    template <typename F> static QString failureOf(F&& action) {
        try {
            action();
        } catch (const PlatformError& error) {
            return error.description();
        }
        return QStringLiteral("<no error>");
    }

    QTemporaryDir m_dir;
};

TEST_F(LocalFilesTest, ReadsAtMostTheLimit) {
    // 3 << 20 is 3,145,728 bytes. A limit of size + 1 returns the whole file, a limit of 10
    // returns only the first ten bytes, and an empty file yields an empty array.
    const QByteArray bytes(3 << 20, 'q'); // more than one step of the reader
    const QString path = writeFile(QStringLiteral("a.bin"), bytes);
    EXPECT_EQ(LocalFiles::read(path, bytes.size() + 1), bytes);
    EXPECT_EQ(LocalFiles::read(path, 10), bytes.left(10));
    EXPECT_EQ(LocalFiles::read(writeFile(QStringLiteral("empty"), {}), 10), QByteArray());
}

// The failures reach the user as they are: in Italian, naming the file.
TEST_F(LocalFilesTest, FailuresAreDescribedInItalian) {
    const QString file = writeFile(QStringLiteral("file"), "x");
    const struct {
        const char* name;
        QString path;
        const char* reason;
    } reads[] = {
        {"missing", pathOf(QStringLiteral("missing")), "File o cartella non esistente"},
        {"a folder", m_dir.path(), "È una cartella"},
        {"below a file", file + QStringLiteral("/x"), "Non è una cartella"},
    };
    for (const auto& c : reads) {
        SCOPED_TRACE(c.name);
        // Each expected message is the path, a colon and a space, then the reason.
        EXPECT_EQ(failureOf([&] { LocalFiles::read(c.path, 100); }), c.path + ": " + QString::fromUtf8(c.reason));
    }
    const QString below = file + QStringLiteral("/Media/deeper");
    EXPECT_EQ(failureOf([&] { LocalFiles::createFolders(below); }), below + QStringLiteral(": Non è una cartella"));
}

TEST_F(LocalFilesTest, CreatesMissingFoldersAndLeavesWhatIsThere) {
    const QString deep = pathOf(QStringLiteral("a/b/c/"));
    LocalFiles::createFolders(deep);
    EXPECT_TRUE(QFileInfo(deep).isDir());
    // A second call on a folder tree that already exists must not throw.
    EXPECT_NO_THROW(LocalFiles::createFolders(deep));
    // Whether a file in the way is acceptable is the caller's question.
    const QString file = writeFile(QStringLiteral("file"), "x");
    EXPECT_NO_THROW(LocalFiles::createFolders(file));
    EXPECT_TRUE(QFileInfo(file).isFile());
}

} // namespace
