#pragma once

#include "exchange/StagedMedia.h"

#include <QByteArrayView>
#include <QString>

#include <memory>

/// Writes the images of a package into their staging folder while a second thread hashes them, so that
/// hashing and writing one part of an image overlap the decompression of the next. Only a few blocks
/// of 256 KiB are ever in flight: never a whole image.
///
/// Used by one thread. The checks fail in order: `finish` reports the first image whose digest does
/// not match its name ("Un’immagine nel pacchetto è danneggiata o supera 32 MB.") or whose file could
/// not be written, and a caller whose extraction of a later image fails calls `finish` before it
/// reports its own failure. An image is added to the StagedMedia only once its digest is checked.
class ImageStager {
public:
    explicit ImageStager(StagedMedia media);
    /// Stops the second thread; images not finished stay unchecked and are not added.
    ~ImageStager();
    ImageStager(const ImageStager&) = delete;
    ImageStager& operator=(const ImageStager&) = delete;

    /// Starts the image `identifier` (a valid image name: the digest is its first 64 characters).
    void begin(const QString& identifier);
    void append(QByteArrayView chunk);
    /// Ends the current image; its digest is checked on the second thread.
    void end();
    /// Waits until every image ended so far is written and checked; throws the first failure.
    void finish();

private:
    struct Pipeline;
    std::unique_ptr<Pipeline> m_pipeline;
};
