/*
 * Writes BackupService's packages on its serial worker. Each request checks its cancellation
 * token, creates the backup folder, writes a complete backup package through QuendaPackage, and
 * then prunes older files of the same kind. Automatic copies are named by the local calendar day
 * and skipped when their revision is older than the newest one written; pre-import copies are
 * named by UTC time plus a random id. Because everything runs on the one worker,
 * m_newestAutomaticRevision and pruning see one request at a time.
 */
#include "app/services/BackupService.h"

#include "core/LocalFiles.h"
#include "core/QuendaError.h"
#include "core/SystemError.h"
#include "exchange/QuendaPackage.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

const QString kPreImportPrefix = QStringLiteral("Quenda-prima-importazione-");
const QString kExtension = QStringLiteral(".quenda");

// Floor drops fractional milliseconds downward: 1500.7 becomes 1500, and -0.3 becomes -1.
QDateTime dateTime(Instant instant, const QTimeZone& zone) {
    return QDateTime::fromMSecsSinceEpoch(qint64(std::floor(instant.unixMilliseconds())), zone);
}

} // namespace

BackupService::BackupService(QString directory, QString mediaDirectory, FileSystem& fileSystem)
    : m_directory(std::move(directory)), m_mediaDirectory(std::move(mediaDirectory)), m_fileSystem(fileSystem),
      m_worker(QStringLiteral("quenda-backup")) {}

// Matches exactly four, two and two digits between the fixed prefix and extension, with nothing
// around them, so a pre-import name never matches.
bool BackupService::isAutomaticBackupName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^Quenda-[0-9]{4}-[0-9]{2}-[0-9]{2}\\.quenda$"));
    return pattern.match(name).hasMatch();
}

bool BackupService::isPreImportBackupName(const QString& name) {
    return name.startsWith(kPreImportPrefix) && name.endsWith(kExtension);
}

QFuture<std::optional<Instant>> BackupService::writeAutomatic(LibrarySnapshot snapshot, quint64 revision, Instant now,
                                                              QTimeZone zone, CancellationToken token) {
    return m_worker.submit([this, snapshot = std::move(snapshot), revision, now, zone, token] {
        token.check();
        // A request older than one already written leaves the file alone and returns no instant.
        // An equal revision still rewrites the day's file.
        if (revision < m_newestAutomaticRevision)
            return std::optional<Instant>();
        m_newestAutomaticRevision = revision;
        LocalFiles::createFolders(m_directory);
        // The day is the user's local calendar day; C-locale formatting keeps ASCII digits.
        const QString date = dateTime(now, zone).date().toString(QStringLiteral("yyyy-MM-dd"));
        write(snapshot, QStringLiteral("Quenda-") + date + kExtension, now);
        prune(kAutomaticBackupsKept, &isAutomaticBackupName);
        return std::optional<Instant>(now);
    });
}

QFuture<QString> BackupService::writeBeforeImport(LibrarySnapshot snapshot, Instant now, CancellationToken token) {
    return m_worker.submit([this, snapshot = std::move(snapshot), now, token] {
        token.check();
        LocalFiles::createFolders(m_directory);
        // Milliseconds in the timestamp plus a random UUID keep two imports in the same
        // millisecond under different names.
        const QString timestamp = dateTime(now, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss-zzz"));
        const QString name = kPreImportPrefix + timestamp + u'-' + Uuid::createRandom().toString() + kExtension;
        write(snapshot, name, now);
        prune(kPreImportBackupsKept, &isPreImportBackupName);
        return QDir(m_directory).filePath(name);
    });
}

void BackupService::write(const LibrarySnapshot& snapshot, const QString& name, Instant now) const {
    QuendaPackage::write(snapshot, PackageKind::backup, m_mediaDirectory,
                         QUrl::fromLocalFile(QDir(m_directory).filePath(name)), now, m_fileSystem);
}

// Deletes matching regular files beyond the newest `limit`. Hidden entries, directories and
// symbolic links are never deleted, and names failing `matching` are kept. Example: with limit 7
// and nine daily files, the two oldest dates are unlinked. The first failed unlink throws and
// stops pruning.
void BackupService::prune(int limit, bool (*matching)(const QString&)) const {
    const QFileInfoList entries =
        QDir(m_directory).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    QStringList names;
    for (const QFileInfo& entry : entries) {
        if (entry.isHidden() || !matching(entry.fileName()))
            continue;
        if (entry.isFile() && !entry.isSymLink())
            names.append(entry.fileName());
    }
    // The names sort by date, so descending order puts the newest first.
    std::sort(names.begin(), names.end(), std::greater<>());
    for (qsizetype i = limit; i < names.size(); ++i) {
        const QString path = QDir(m_directory).filePath(names[i]);
        if (::unlink(QFile::encodeName(path).constData()) != 0)
            throw systemError(path, errno);
    }
}
