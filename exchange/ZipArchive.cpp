/*
 * Wraps libzip for both directions. For writing, `create` truncates the target, and each `addFile`
 * registers a PendingFile whose provider libzip pulls from only during `commit` (zip_close); an
 * exception a provider throws is stored and rethrown by `commit` in place of libzip's generic
 * error. For reading, `open` opens the file read-only, `entries` reports each entry's kind, UTF-8
 * path, declared size and stored CRC from the archive's directory, and `extract` streams one entry
 * in chunks to a consumer under a byte limit while computing the CRC-32 the caller compares.
 * Moving hands over the handle; the destructor discards whatever is unfinished.
 */
#include "exchange/ZipArchive.h"

#include "core/SystemError.h"
#include "exchange/ZipError.h"

#include <QFile>
#include <QFileInfo>

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>
#include <exception>

namespace {

// Unix mode bits sit in the upper 16 bits of the external attributes; these are the st_mode type
// field and its values, in octal.
constexpr std::uint32_t kUnixTypeMask = 0170000;
constexpr std::uint32_t kUnixRegular = 0100000;
constexpr std::uint32_t kUnixDirectory = 0040000;
constexpr std::uint32_t kUnixSymbolicLink = 0120000;
constexpr std::uint32_t kDosDirectoryBit = 0x10;
// A regular file with mode 0644, shifted into the upper half: 0100644 << 16.
constexpr std::uint32_t kRegularFileAttributes = (kUnixRegular | 0644) << 16;

// A symbolic link wins over every other test: attributes 0xA1FF0000 give type 0120000. A trailing
// slash or the DOS directory bit marks a directory even without a Unix type, and type 0, from
// archives that record no Unix mode, counts as a plain file.
ZipArchive::EntryKind entryKind(const QByteArray& name, std::uint8_t opsys, std::uint32_t attributes) {
    const std::uint32_t type = (attributes >> 16) & kUnixTypeMask;
    if (type == kUnixSymbolicLink)
        return ZipArchive::EntryKind::symbolicLink;
    if (type == kUnixDirectory || name.endsWith('/') || (opsys == ZIP_OPSYS_DOS && (attributes & kDosDirectoryBit)))
        return ZipArchive::EntryKind::directory;
    if (type == 0 || type == kUnixRegular)
        return ZipArchive::EntryKind::file;
    return ZipArchive::EntryKind::other;
}

// Continues a running CRC-32 over one chunk; zlib takes the length as uInt.
std::uint32_t crc32Of(std::uint32_t crc, const char* data, std::int64_t size) {
    return static_cast<std::uint32_t>(::crc32(crc, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(size)));
}

} // namespace

/// What libzip needs to pull one entry's bytes from its provider during `zip_close`.
struct ZipArchive::PendingFile {
    QString path;
    DataProvider provider;
    // The exact byte count the provider must deliver, also reported to libzip up front through
    // ZIP_SOURCE_STAT.
    std::uint64_t declaredSize = 0;
    time_t modifiedAt = 0;
    // Reset on each ZIP_SOURCE_OPEN, so a reopened source is counted afresh.
    std::uint64_t produced = 0;
    zip_error_t error{};
    // Only the first exception is kept; `fail` leaves any later one aside.
    std::exception_ptr failure;

    PendingFile() { zip_error_init(&error); }
    ~PendingFile() { zip_error_fini(&error); }

    // libzip is C: nothing may unwind through it, so a failure is kept here and rethrown by `commit`.
    zip_int64_t fail(std::exception_ptr exception) {
        if (!failure)
            failure = std::move(exception);
        // libzip reads this generic error back through ZIP_SOURCE_ERROR; the real cause waits in
        // `failure` for `commit`.
        zip_error_set(&error, ZIP_ER_INTERNAL, 0);
        return -1;
    }

    zip_int64_t read(char* buffer, zip_uint64_t length) {
        // At most one chunk per call, whatever length libzip offers.
        const std::int64_t capacity = static_cast<std::int64_t>(std::min<zip_uint64_t>(length, kChunkSize));
        std::int64_t count = 0;
        try {
            count = provider(buffer, capacity);
        } catch (...) {
            return fail(std::current_exception());
        }
        // With declaredSize 10 and 6 bytes produced, a count of 5 is too much (11 > 10) and a
        // count of 0 is too little; a negative count or one above capacity is refused as well.
        const bool tooMuch = count < 0 || count > capacity || produced + std::uint64_t(count) > declaredSize;
        const bool tooLittle = count == 0 && produced != declaredSize;
        if (tooMuch || tooLittle) {
            return fail(std::make_exception_ptr(PlatformError(
                QStringLiteral("I dati del file “%1” dell’archivio ZIP non hanno la dimensione dichiarata.")
                    .arg(path))));
        }
        produced += std::uint64_t(count);
        return count;
    }

    // The whole libzip source protocol in one function: STAT gives size and time before any read,
    // READ pulls chunks, ERROR copies the stored error out, and SUPPORTS declares the source
    // readable only; any other command fails as unsupported.
    static zip_int64_t callback(void* userdata, void* data, zip_uint64_t length, zip_source_cmd_t command) {
        auto* self = static_cast<PendingFile*>(userdata);
        switch (command) {
        case ZIP_SOURCE_OPEN:
            self->produced = 0;
            return 0;
        case ZIP_SOURCE_READ:
            return self->read(static_cast<char*>(data), length);
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* stat = static_cast<zip_stat_t*>(data);
            zip_stat_init(stat);
            stat->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
            stat->size = self->declaredSize;
            stat->mtime = self->modifiedAt;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&self->error, data, length);
        case ZIP_SOURCE_SUPPORTS:
            return ZIP_SOURCE_SUPPORTS_READABLE;
        default:
            zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }
};

ZipArchive::ZipArchive(zip* archive, QString path, bool writing)
    : m_archive(archive), m_path(std::move(path)), m_writing(writing) {}

// The moved-from object is left with a null handle, so its destructor discards nothing.
ZipArchive::ZipArchive(ZipArchive&& other) noexcept
    : m_archive(std::exchange(other.m_archive, nullptr)), m_path(std::move(other.m_path)), m_writing(other.m_writing),
      m_pending(std::move(other.m_pending)) {}

ZipArchive& ZipArchive::operator=(ZipArchive&& other) noexcept {
    if (this != &other) {
        // An archive already held is discarded before being replaced, so its handle is not left
        // open.
        if (m_archive)
            zip_discard(m_archive);
        m_archive = std::exchange(other.m_archive, nullptr);
        m_path = std::move(other.m_path);
        m_writing = other.m_writing;
        m_pending = std::move(other.m_pending);
    }
    return *this;
}

ZipArchive::~ZipArchive() {
    // zip_discard writes nothing, for an archive being created as for one being read.
    if (m_archive)
        zip_discard(m_archive);
}

void ZipArchive::throwArchiveError() const {
    throw zipError(*zip_get_error(m_archive), m_path);
}

static zip_t* openArchive(const QString& path, int flags) {
    zip_error_t error;
    zip_error_init(&error);
    // The error structure is finished on every path out, the throws included.
    const std::unique_ptr<zip_error_t, void (*)(zip_error_t*)> finisher(&error, &zip_error_fini);
    // Offset 0 and length -1 take the whole file.
    zip_source_t* source = zip_source_file_create(QFile::encodeName(path).constData(), 0, -1, &error);
    zip_t* archive = source ? zip_open_from_source(source, flags, &error) : nullptr;
    if (archive)
        return archive;
    // When opening fails the source still belongs here and must be freed.
    if (source)
        zip_source_free(source);
    // libzip says "no such file" for a missing archive, and for a directory record whose size fields
    // defer to a zip64 field that is not there.
    if (zip_error_code_zip(&error) == ZIP_ER_NOENT && QFileInfo::exists(path))
        throw ZipArchive::OversizedEntry(
            QStringLiteral("Un file dell’archivio ZIP dichiara una dimensione non valida."));
    // A path that really is missing becomes the system's ENOENT error, like any other missing
    // file.
    if (zip_error_code_zip(&error) == ZIP_ER_NOENT)
        throw systemError(path, ENOENT);
    throw zipError(error, path);
}

ZipArchive ZipArchive::create(const QString& path) {
    // ZIP_TRUNCATE starts from an empty archive even when the file already holds one.
    return ZipArchive(openArchive(path, ZIP_CREATE | ZIP_TRUNCATE), path, true);
}

ZipArchive ZipArchive::open(const QString& path) {
    return ZipArchive(openArchive(path, ZIP_RDONLY), path, false);
}

void ZipArchive::addFile(const QString& path, std::uint64_t declaredSize, Instant modifiedAt, Compression compression,
                         DataProvider provider) {
    Q_ASSERT(m_archive && m_writing);
    auto pending = std::make_unique<PendingFile>();
    pending->path = path;
    pending->provider = std::move(provider);
    pending->declaredSize = declaredSize;
    // An instant that is not finite is stored as time 0.
    pending->modifiedAt = modifiedAt.isFinite() ? static_cast<time_t>(modifiedAt.unixSeconds()) : 0;

    // The source holds a raw pointer to the PendingFile, which `m_pending` keeps alive until
    // `commit` or the destructor, since the callback runs only during zip_close or zip_discard.
    zip_source_t* source = zip_source_function(m_archive, &PendingFile::callback, pending.get());
    if (!source)
        throwArchiveError();
    const zip_int64_t index = zip_file_add(m_archive, path.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // zip_file_add takes ownership of the source only on success.
        zip_source_free(source);
        throwArchiveError();
    }
    m_pending.push_back(std::move(pending));
    const auto entry = static_cast<zip_uint64_t>(index);
    const std::int32_t method = compression == Compression::deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE;
    // Every entry is marked as a Unix regular file with mode 0644, which entryKind reads back as a
    // file.
    if (zip_set_file_compression(m_archive, entry, method, 0) != 0 ||
        zip_file_set_mtime(m_archive, entry, m_pending.back()->modifiedAt, 0) != 0 ||
        zip_file_set_external_attributes(m_archive, entry, 0, ZIP_OPSYS_UNIX, kRegularFileAttributes) != 0)
        throwArchiveError();
}

// The lambda captures `data` by value and its own offset: 10 bytes with a capacity of 4 are handed
// out as 4, 4, 2, then 0, which ends the entry.
void ZipArchive::addFile(const QString& path, const QByteArray& data, Instant modifiedAt, Compression compression) {
    std::int64_t offset = 0;
    addFile(path, std::uint64_t(data.size()), modifiedAt, compression,
            [data, offset](char* buffer, std::int64_t capacity) mutable {
                const std::int64_t count = std::min<std::int64_t>(capacity, data.size() - offset);
                std::copy_n(data.constData() + offset, count, buffer);
                offset += count;
                return count;
            });
}

void ZipArchive::commit() {
    Q_ASSERT(m_archive && m_writing);
    // Every provider runs inside zip_close, so each read failure surfaces here.
    if (zip_close(m_archive) == 0) {
        m_archive = nullptr;
        m_pending.clear();
        return;
    }
    // The error is taken before zip_discard frees the archive that holds it.
    const PlatformError failure = zipError(*zip_get_error(m_archive), m_path);
    zip_discard(m_archive);
    m_archive = nullptr;
    // A provider's stored exception is more specific than libzip's internal error, so the first
    // one in order of addition is thrown instead.
    for (const auto& pending : m_pending) {
        if (pending->failure)
            std::rethrow_exception(pending->failure);
    }
    throw failure;
}

std::uint64_t ZipArchive::entryCount() const {
    Q_ASSERT(m_archive);
    const zip_int64_t count = zip_get_num_entries(m_archive, 0);
    if (count < 0)
        throwArchiveError();
    return std::uint64_t(count);
}

ZipArchive::Entry ZipArchive::entry(std::uint64_t index) const {
    Q_ASSERT(m_archive);
    zip_stat_t stat;
    zip_stat_init(&stat);
    // ZIP_FL_ENC_RAW gives the name's bytes as stored, decoded below as UTF-8.
    if (zip_stat_index(m_archive, index, ZIP_FL_ENC_RAW, &stat) != 0)
        throwArchiveError();
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(m_archive, index, 0, &opsys, &attributes) != 0)
        throwArchiveError();
    const QByteArray name = (stat.valid & ZIP_STAT_NAME) && stat.name ? QByteArray(stat.name) : QByteArray();
    Entry entry;
    entry.index = index;
    entry.kind = entryKind(name, opsys, attributes);
    entry.path = QString::fromUtf8(name);
    // A size or CRC that libzip does not mark valid comes back as 0.
    entry.declaredSize = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
    entry.storedCRC = (stat.valid & ZIP_STAT_CRC) ? stat.crc : 0;
    return entry;
}

QList<ZipArchive::Entry> ZipArchive::entries() const {
    const std::uint64_t count = entryCount();
    QList<Entry> result;
    result.reserve(qsizetype(count));
    for (std::uint64_t index = 0; index < count; ++index)
        result.append(entry(index));
    return result;
}

// Counts the bytes actually decompressed instead of trusting the declared size: with a limit of
// 100, 96 bytes read and a chunk of 8, the total 104 throws EntryTooLarge before the consumer sees
// that chunk.
ZipArchive::Extraction ZipArchive::extract(const Entry& entry, std::uint64_t limit, const Consumer& consumer) const {
    Q_ASSERT(m_archive);
    zip_file_t* file = zip_fopen_index(m_archive, entry.index, 0);
    if (!file)
        throwArchiveError();
    const std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> closer(file, &zip_fclose);

    std::array<char, kChunkSize> buffer;
    // The CRC-32 of no bytes, the seed of the running value.
    Extraction result{static_cast<std::uint32_t>(::crc32(0, nullptr, 0)), 0};
    for (;;) {
        const zip_int64_t count = zip_fread(file, buffer.data(), buffer.size());
        if (count == 0)
            break;
        if (count < 0) {
            // libzip checks the CRC only once the entry has been read to its end, and then reports a
            // mismatch instead of the end. Everything has been handed over by then; the caller compares.
            if (zip_error_code_zip(zip_file_get_error(file)) == ZIP_ER_CRC)
                break;
            throw zipError(*zip_file_get_error(file), m_path);
        }
        if (result.size + std::uint64_t(count) > limit)
            throw EntryTooLarge(
                QStringLiteral("Il file “%1” dell’archivio ZIP supera %2 byte.").arg(entry.path).arg(limit));
        result.crc = crc32Of(result.crc, buffer.data(), count);
        result.size += std::uint64_t(count);
        // The consumer gets each chunk only after it has passed the limit and been added to the
        // CRC.
        consumer(QByteArrayView(buffer.data(), count));
    }
    return result;
}
