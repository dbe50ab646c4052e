/*
 * Stages package images on a second thread while the calling thread keeps decompressing. `begin`,
 * `append` and `end` turn each image into Steps on a queue of at most kBlocksInFlight entries,
 * gathering appended bytes into blocks of about 256 KiB first. The worker pops one step at a time,
 * writing and hashing through a StagedFile and adding the image to the StagedMedia only after its
 * digest matches. The first failure is stored, the queue is dropped and later steps are ignored.
 * `finish` waits for the worker to go idle with an empty queue and rethrows that failure.
 */
#include "exchange/ImageStager.h"

#include "core/QuendaError.h"
#include "core/SystemError.h"
#include "exchange/Sha256.h"

#include <QByteArray>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

namespace {

constexpr qsizetype kBlockBytes = 256 * 1024;
// At most this many steps wait in the queue, so memory stays near four blocks plus the one being
// filled and the one being written.
constexpr std::size_t kBlocksInFlight = 4;

/// One step for the second thread: an image starts, a block of it, or it ends.
struct Step {
    enum class Kind { begin, block, end } kind;
    QString identifier; ///< for begin
    QByteArray block;   ///< for block
};

/// The file being staged and its running digest, owned by the second thread.
class StagedFile {
public:
    StagedFile(QString identifier, QString path) : m_identifier(std::move(identifier)), m_path(std::move(path)) {
        // O_EXCL makes the open fail when a file of that name already exists, so an image is never
        // written over an earlier one.
        m_descriptor = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (m_descriptor < 0)
            throw systemError(m_path, errno);
    }
    ~StagedFile() {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }

    void write(const QByteArray& block) {
        // The block is hashed before it is written, so the digest covers exactly the bytes handed
        // to the file.
        m_hash.add(block);
        const char* data = block.constData();
        qsizetype left = block.size();
        // `write` may store fewer bytes than asked or be interrupted, so the loop retries on EINTR
        // and continues from the last byte written.
        while (left > 0) {
            const ssize_t written = ::write(m_descriptor, data, std::size_t(left));
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0)
                throw systemError(m_path, errno);
            data += written;
            left -= written;
        }
    }

    /// Closes the file and checks the digest against the name.
    void close() {
        // The descriptor is cleared before closing, so the destructor never closes it a second
        // time, even when this close fails.
        const int descriptor = std::exchange(m_descriptor, -1);
        if (::close(descriptor) != 0)
            throw systemError(m_path, errno);
        // The identifier's first 64 characters are the expected lower-case hexadecimal digest; a
        // mismatch means the entry's bytes are not the named image.
        if (m_hash.hex() != QStringView(m_identifier).left(64))
            throw QuendaError::invalidContent(
                QStringLiteral("Un’immagine nel pacchetto è danneggiata o supera 32 MB."));
    }

private:
    QString m_identifier;
    QString m_path;
    int m_descriptor = -1;
    Sha256 m_hash;
};

} // namespace

struct ImageStager::Pipeline {
    StagedMedia media;
    QByteArray pending; ///< the block being filled by the reading thread
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Step> steps;
    std::exception_ptr failure;
    bool stopping = false;
    bool busy = false; ///< the second thread is carrying out a step
    std::thread worker;

    // `worker` is the last member declared, so every other member is constructed before the thread
    // starts running `run`.
    explicit Pipeline(StagedMedia staged) : media(std::move(staged)), worker([this] { run(); }) {}

    ~Pipeline() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        // The worker returns only once the queue is empty, so any steps still queued are carried
        // out before the join returns.
        worker.join();
    }

    void push(Step step) {
        std::unique_lock lock(mutex);
        // Waiting also ends on failure, so the reading thread never blocks on a full queue the
        // worker will no longer drain; its steps are then dropped.
        changed.wait(lock, [this] { return steps.size() < kBlocksInFlight || failure; });
        if (!failure)
            steps.push_back(std::move(step));
        lock.unlock();
        changed.notify_all();
    }

    void flushBlock() {
        if (!pending.isEmpty())
            push({Step::Kind::block, {}, std::exchange(pending, QByteArray())});
    }

    void run() {
        std::optional<StagedFile> file;
        QString identifier;
        for (;;) {
            std::unique_lock lock(mutex);
            changed.wait(lock, [this] { return stopping || !steps.empty(); });
            if (steps.empty())
                return;
            Step step = std::move(steps.front());
            steps.pop_front();
            // `busy` is set under the lock together with the pop, so `finish` never sees an empty
            // queue while a step is still being carried out.
            busy = true;
            lock.unlock();
            changed.notify_all();
            try {
                switch (step.kind) {
                case Step::Kind::begin:
                    identifier = step.identifier;
                    file.emplace(identifier, media.filePath(identifier));
                    break;
                case Step::Kind::block:
                    file->write(step.block);
                    break;
                case Step::Kind::end:
                    file->close();
                    file.reset();
                    media.add(identifier);
                    break;
                }
            } catch (...) {
                // Resetting the file closes its descriptor; the image is not added to the media,
                // and the queued steps of this and later images are discarded.
                file.reset();
                std::lock_guard failed(mutex);
                failure = std::current_exception();
                steps.clear();
            }
            {
                std::lock_guard idle(mutex);
                busy = false;
            }
            changed.notify_all();
        }
    }
};

ImageStager::ImageStager(StagedMedia media) : m_pipeline(std::make_unique<Pipeline>(std::move(media))) {}

ImageStager::~ImageStager() = default;

void ImageStager::begin(const QString& identifier) {
    m_pipeline->push({Step::Kind::begin, identifier, {}});
}

void ImageStager::append(QByteArrayView chunk) {
    QByteArray& pending = m_pipeline->pending;
    if (pending.isEmpty())
        pending.reserve(kBlockBytes);
    pending.append(chunk);
    // The block is sent once it reaches 240 KiB (262144 − 16384). A chunk of at most 16 KiB added
    // below that mark therefore stays within the 256 KiB reserved.
    if (pending.size() >= kBlockBytes - 16384)
        m_pipeline->flushBlock();
}

void ImageStager::end() {
    m_pipeline->flushBlock();
    m_pipeline->push({Step::Kind::end, {}, {}});
}

void ImageStager::finish() {
    Pipeline& pipeline = *m_pipeline;
    // Bytes of an image that never reached `end` are dropped here rather than sent.
    pipeline.pending.clear();
    std::unique_lock lock(pipeline.mutex);
    pipeline.changed.wait(lock, [&pipeline] { return pipeline.steps.empty() && !pipeline.busy; });
    if (pipeline.failure)
        std::rethrow_exception(pipeline.failure);
}
