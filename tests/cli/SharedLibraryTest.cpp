// One library used by several programs at once, and a library this user may only read.

#include "support/Cli.h"

#include <QFile>
#include <QFileInfo>

#include <array>

TEST(SharedLibraryTest, ProgramsReviewingTheSameLibraryAtOnceAllSucceed) {
    CliLibrary library;
    QFile csv(library.path(QStringLiteral("domande.csv")));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("front,back\n");
    for (int i = 1; i <= 12; ++i)
        csv.write(QStringLiteral("Domanda %1,Risposta %1\n").arg(i).toUtf8());
    csv.close();
    library.json({QStringLiteral("import"), csv.fileName()});
    library.json({QStringLiteral("prefs"), QStringLiteral("--daily-new"), QStringLiteral("100")});
    const QJsonArray queue = library.json({QStringLiteral("queue")}).array();
    ASSERT_EQ(queue.size(), 12);

    std::array<QProcess, 12> programs;
    for (qsizetype i = 0; i < queue.size(); ++i)
        library.start(programs[size_t(i)],
                      {QStringLiteral("review"), queue[i].toObject()[u"id"].toString(), QStringLiteral("good")});
    for (QProcess& program : programs) {
        const CliRun run = finishCli(program);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    }
    const QJsonObject counts = library.json({QStringLiteral("status")}).object();
    EXPECT_EQ(counts[u"reviews"].toInt(), 12);
    EXPECT_EQ(counts[u"ready"].toInt(), 0);
}

namespace {

/// Takes the write permission away from some paths, and gives it back when done.
class WriteProtection {
public:
    explicit WriteProtection(QStringList paths) : m_paths(std::move(paths)) {
        for (const QString& path : m_paths)
            QFile::setPermissions(path, QFile::permissions(path) & ~(QFile::WriteOwner | QFile::WriteUser |
                                                                     QFile::WriteGroup | QFile::WriteOther));
    }
    ~WriteProtection() {
        for (const QString& path : m_paths)
            QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner | QFile::WriteUser);
    }
    /// Whether the bits bind this user (they do not bind root).
    bool binds() const {
        for (const QString& path : m_paths)
            if (QFileInfo(path).isWritable())
                return false;
        return true;
    }

private:
    QStringList m_paths;
};

} // namespace

TEST(SharedLibraryTest, AReadOnlyLibraryIsShownAndRefusesChanges) {
    struct Case {
        const char* name;
        bool folderToo;
    };
    for (const Case& c : {Case{"only the file", false}, Case{"the file and its folder", true}}) {
        SCOPED_TRACE(c.name);
        CliLibrary library;
        library.json({QStringLiteral("add-example")});
        const QString first = library.json({QStringLiteral("queue")}).array()[0].toObject()[u"id"].toString();
        QStringList paths{library.path(QStringLiteral("data/library.sqlite"))};
        if (c.folderToo)
            paths.append(library.path(QStringLiteral("data")));
        {
            const WriteProtection protection(paths);
            if (!protection.binds())
                GTEST_SKIP() << "permission bits do not stop this user from writing";
            const QJsonObject counts = library.json({QStringLiteral("status")}).object();
            EXPECT_EQ(counts[u"cards"].toInt(), 6);
            const CliRun review = library.run({QStringLiteral("review"), first, QStringLiteral("good")});
            EXPECT_EQ(review.exitCode, 1);
            EXPECT_EQ(review.lastErrorLine(),
                      QStringLiteral("La libreria è di sola lettura: le modifiche non possono essere salvate."));
        }
        // Reading left nothing behind that would keep the library read-only once it may be written again.
        library.json({QStringLiteral("review"), first, QStringLiteral("good")});
    }
}
