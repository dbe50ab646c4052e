#pragma once

#include <QString>
#include <QStringList>

#include <memory>

/// The images of a package read from a file, waiting as files in a private folder until an import
/// moves them into the media store. The folder lies next to the media store (in the data folder), so
/// that each move is a rename.
///
/// Copies share the folder; the last copy to go removes it with whatever is still in it. While a
/// process holds the folder it keeps a lock on it, so that `removeAbandoned` in another process spares
/// it. Failures throw PlatformError.
class StagedMedia {
public:
    /// No images and no folder.
    StagedMedia() = default;

    /// A new, empty folder inside `parent`, which is created when missing.
    static StagedMedia create(const QString& parent);
    /// Removes the folders in `parent` that processes which ended without cleaning up left behind.
    static void removeAbandoned(const QString& parent);

    /// Where the image `identifier` is staged, or goes while it is being written.
    QString filePath(const QString& identifier) const;
    /// Records that the file of `identifier` is complete and checked.
    void add(const QString& identifier);

    /// The staged images, in the order they were added.
    QStringList identifiers() const;
    qsizetype size() const { return identifiers().size(); }
    bool isEmpty() const { return size() == 0; }

    /// Equal when both are empty, or when they share one folder.
    friend bool operator==(const StagedMedia& a, const StagedMedia& b) {
        return a.m_folder == b.m_folder || (a.isEmpty() && b.isEmpty());
    }

private:
    struct Folder;
    std::shared_ptr<Folder> m_folder;
};
