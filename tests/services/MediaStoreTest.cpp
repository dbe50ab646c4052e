/*
 * Tests how MediaStore takes in images, either as bytes, from a local file URL, or staged from a
 * package. An image is judged by its content and stored in the media folder as its digest plus a
 * canonical extension, and imageURL later finds it. Package images follow a fixed order: they are
 * staged, all checked by checkPackageImages, and only then moved by moveStagedImages. Refusals are
 * read through invalidContentMessage as the message the user would see. storedFiles confirms that
 * no refused or failed import leaves a file behind.
 */
#include "support/Errors.h"
#include "support/FailingFileSystem.h"
#include "support/ImageFixtures.h"
#include "support/QtPrinters.h"

#include "app/services/MediaStore.h"
#include "core/MediaIdentifier.h"
#include "core/QuendaError.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class MediaStoreTest : public ::testing::Test {
protected:
    // Declared first because members are initialised in declaration order: mediaDir is built from
    // root, and store is built from mediaDir.
    QTemporaryDir root;
    QString mediaDir = root.filePath(QStringLiteral("Media"));
    // The fixture never creates the Media folder itself, so importing is what brings it into
    // being.
    MediaStore store{mediaDir};

    // Writes into root, not into the media folder, and returns the absolute path. A failed open is
    // recorded as a test failure but does not stop the test.
    QString writeFile(const QString& name, const QByteArray& data) {
        const QString path = root.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return path;
    }
    // QDir::System also lists FIFOs, sockets and device files, so a non-regular entry left in the
    // folder still counts.
    QStringList storedFiles() const { return QDir(mediaDir).entryList(QDir::Files | QDir::System); }
    /// `images` staged as a package read would stage them.
    StagedMedia staged(const QMap<QString, QByteArray>& images) {
        StagedMedia media = StagedMedia::create(root.path());
        for (auto it = images.cbegin(); it != images.cend(); ++it) {
            // writeFile joins its name to root, so the staged path is first made relative to root
            // to land exactly where StagedMedia expects it.
            writeFile(QDir(root.path()).relativeFilePath(media.filePath(it.key())), it.value());
            media.add(it.key());
        }
        return media;
    }
};

const QString kInvalidImage =
    QStringLiteral("Usa un’immagine PNG, JPEG, GIF, HEIC, TIFF o WebP valida, fino a 20 MiB.");
const QString kTooManyFrames = QStringLiteral("L’immagine contiene troppi fotogrammi. Usa un’immagine statica.");
const QString kTooLarge = QStringLiteral("L’immagine supera 40 megapixel. Ridimensionala e riprova.");

} // namespace

TEST_F(MediaStoreTest, StoresEveryAcceptedFormatUnderItsDigestAndCanonicalExtension) {
    const struct {
        QByteArray data;
        const char* extension;
    } cases[] = {
        {ImageFixtures::encoded("png"), "png"},   {ImageFixtures::encoded("jpeg"), "jpg"},
        {ImageFixtures::encoded("tiff"), "tiff"}, {ImageFixtures::encoded("webp"), "webp"},
        {ImageFixtures::animatedGif(3), "gif"},   {ImageFixtures::heic(), "heic"},
    };
    for (const auto& c : cases) {
        // Guards against an empty fixture, which importImage would otherwise refuse as an invalid
        // image, hiding the real cause.
        ASSERT_FALSE(c.data.isEmpty()) << c.extension;
        const QString identifier = store.importImage(c.data, std::nullopt);
        // The extension is canonical rather than the fixture's format name, so JPEG data is stored
        // as "jpg".
        EXPECT_EQ(identifier, MediaIdentifier::digest(c.data) + "." + c.extension);
        const std::optional<QString> path = store.imageURL(identifier);
        ASSERT_TRUE(path.has_value()) << c.extension;
        QFile file(*path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The bytes read back must equal the imported bytes, so the store keeps the file
        // unchanged.
        EXPECT_EQ(file.readAll(), c.data);
    }
}

// The same bytes arriving by three routes share one digest-based identifier. The folder must end
// up with exactly one file, so a second import or a staged move of an existing name adds nothing.
TEST_F(MediaStoreTest, SameImageFromFileDataAndPackageIsOneFile) {
    const QByteArray png = ImageFixtures::encoded("png");
    const QString fromFile = store.importImage(QUrl::fromLocalFile(writeFile("a.png", png)));
    const QString fromData = store.importImage(png, QStringLiteral("png"));
    MediaStore::moveStagedImages(staged({{fromFile, png}}), mediaDir);
    EXPECT_EQ(fromFile, fromData);
    EXPECT_EQ(storedFiles(), QStringList{fromFile});
}

TEST_F(MediaStoreTest, AFailedWriteStoresNothing) {
    const QByteArray png = ImageFixtures::encoded("png");
    // Each failAt value is a separate run with its own FailingFileSystem. Every run must throw
    // PlatformError.
    for (int failAt = 1; failAt <= 3; ++failAt) {
        FailingFileSystem fileSystem(failAt);
        EXPECT_THROW(MediaStore(mediaDir, ImageDecoder::system(), fileSystem).importImage(png, std::nullopt),
                     PlatformError);
        // Hidden files are listed too, so a leftover temporary dot-file from an interrupted write
        // would fail the check.
        EXPECT_EQ(QDir(mediaDir).entryList(QDir::Files | QDir::Hidden), QStringList()) << failAt;
    }
}

TEST_F(MediaStoreTest, FormatComesFromTheContentNotTheName) {
    const QByteArray jpeg = ImageFixtures::encoded("jpeg");
    const QString identifier = store.importImage(QUrl::fromLocalFile(writeFile("photo.png", jpeg)));
    // The file is named photo.png but holds JPEG bytes, and the identifier follows the bytes:
    // ".jpg".
    EXPECT_EQ(identifier, MediaIdentifier::digest(jpeg) + ".jpg");
}

// The limits are traced as follows. 20971521 is 20 × 1048576 + 1, one byte over 20 MiB. 8000 ×
// 5001 is 40,008,000 pixels, just over 40 megapixels. 201 frames is one more than the 200 that the
// next test accepts.
TEST_F(MediaStoreTest, RefusesImagesThatFailTheChecks) {
    const QByteArray png = ImageFixtures::encoded("png");
    const struct {
        const char* name;
        QByteArray data;
        QString message;
    } cases[] = {
        {"empty", {}, kInvalidImage},
        {"not an image", "hello, world", kInvalidImage},
        {"bitmap format", ImageFixtures::encoded("bmp"), kInvalidImage},
        {"truncated", png.left(png.size() - 30), kInvalidImage},
        {"201 frames", ImageFixtures::animatedGif(201), kTooManyFrames},
        {"8000 x 5001", ImageFixtures::largePng(8000, 5001), kTooLarge},
        {"over 20 MiB", png + QByteArray(20971521 - png.size(), '\0'), kInvalidImage},
    };
    for (const auto& c : cases)
        EXPECT_EQ(invalidContentMessage([&] { store.importImage(c.data, std::nullopt); }), c.message) << c.name;
    // No refused image leaves anything in the folder.
    EXPECT_TRUE(storedFiles().isEmpty());
}

TEST_F(MediaStoreTest, AcceptsTheLimitsThemselves) {
    // Each limit is accepted at its exact value: 200 frames, and 8000 × 5000 = 40,000,000 pixels.
    EXPECT_NO_THROW(store.importImage(ImageFixtures::animatedGif(200), std::nullopt));
    EXPECT_NO_THROW(store.importImage(ImageFixtures::largePng(8000, 5000), std::nullopt));
    // Interlaced rows come in seven passes, some of them empty for small images.
    for (const auto& [width, height] : {std::pair{1, 1}, std::pair{3, 5}, std::pair{37, 23}})
        EXPECT_NO_THROW(store.importImage(
            ImageFixtures::largePng(width, height, ImageFixtures::PngPixels::rgba16, true), std::nullopt))
            << width << "×" << height;
    // Trailing bytes after the image end do not change what it is; exactly 20 MiB passes.
    const QByteArray png = ImageFixtures::encoded("png");
    // Padding the PNG up to 20971520 bytes, exactly 20 × 1048576, is still accepted.
    EXPECT_NO_THROW(store.importImage(png + QByteArray(20971520 - png.size(), '\0'), std::nullopt));
}

// A cut file is not a complete image, however much of it a decoder could show (a JPEG cut in half
// decodes to its upper half on grey).
TEST_F(MediaStoreTest, RefusesEveryFormatCutShort) {
    // Every format is encoded at 120 × 90, so cutting each one in half removes a comparable share
    // of the file.
    const QByteArray jpeg = ImageFixtures::encoded("jpeg", 120, 90);
    const struct {
        const char* name;
        QByteArray whole;
    } cases[] = {
        {"png", ImageFixtures::encoded("png", 120, 90)},   {"jpeg", jpeg},
        {"tiff", ImageFixtures::encoded("tiff", 120, 90)}, {"webp", ImageFixtures::encoded("webp", 120, 90)},
        {"gif", ImageFixtures::animatedGif(40)},           {"heic", ImageFixtures::heic()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole file must pass validateImage first, so the later refusal can only come from
        // the cut.
        ASSERT_NO_THROW(MediaStore::validateImage(c.whole, std::nullopt, ImageDecoder::system()));
        EXPECT_EQ(invalidContentMessage([&] { store.importImage(c.whole.left(c.whole.size() / 2), std::nullopt); }),
                  kInvalidImage);
    }
    // Dropping just the last two bytes, the JPEG end-of-image marker, is enough for a refusal.
    EXPECT_EQ(invalidContentMessage([&] { store.importImage(jpeg.left(jpeg.size() - 2), std::nullopt); }),
              kInvalidImage)
        << "a JPEG without its end marker";
    EXPECT_TRUE(storedFiles().isEmpty());
}

// Qt reads a 16-bit PNG into 8 bytes a pixel: the decoder's memory cap must leave room for 40 MP of it.
TEST_F(MediaStoreTest, Accepts34MegapixelsOf16BitColour) {
    // 6800 × 5000 is 34,000,000 pixels. At the 8 bytes a pixel Qt uses for 16-bit PNG, that is
    // 272,000,000 bytes of decoded image.
    const QByteArray png = ImageFixtures::largePng(6800, 5000, ImageFixtures::PngPixels::rgba16);
    EXPECT_EQ(store.importImage(png, std::nullopt), MediaIdentifier::digest(png) + ".png");
}

TEST_F(MediaStoreTest, ImportFromLocationChecksTheFileFirst) {
    // A remote URL is refused with its own message. An empty file, a directory and a missing file
    // all share the second message.
    EXPECT_EQ(invalidContentMessage([&] { store.importImage(QUrl(QStringLiteral("https://example.org/a.png"))); }),
              QStringLiteral("Scegli un’immagine salvata sul Mac."));
    const QString invalidFile = QStringLiteral("Scegli un’immagine valida fino a 20 MiB.");
    EXPECT_EQ(invalidContentMessage([&] { store.importImage(QUrl::fromLocalFile(writeFile("empty.png", {}))); }),
              invalidFile);
    EXPECT_EQ(invalidContentMessage([&] { store.importImage(QUrl::fromLocalFile(root.path())); }), invalidFile);
    EXPECT_EQ(invalidContentMessage([&] { store.importImage(QUrl::fromLocalFile(root.filePath("missing.png"))); }),
              invalidFile);
}

// Each refusal must leave the media folder empty, so checkPackageImages moves nothing even when
// other entries are valid.
TEST_F(MediaStoreTest, StagedPackageImagesAreAllCheckedBeforeAnyIsMoved) {
    const QByteArray png = ImageFixtures::encoded("png");
    const QByteArray jpeg = ImageFixtures::encoded("jpeg");
    const QString pngID = MediaIdentifier::digest(png) + ".png";
    const struct {
        const char* name;
        QMap<QString, QByteArray> media;
        QString message;
    } cases[] = {
        {"upper-case hash",
         {{pngID, png}, {pngID.toUpper(), png}},
         QStringLiteral("Un’immagine importata non corrisponde al suo identificativo.")},
        {"hash of other bytes",
         {{pngID, png}, {MediaIdentifier::digest(png) + ".jpg", jpeg}},
         QStringLiteral("Un’immagine importata non corrisponde al suo identificativo.")},
        {"PNG named gif",
         {{pngID, png}, {MediaIdentifier::digest(png) + ".gif", png}},
         QStringLiteral("Il formato di un’immagine importata non corrisponde al suo nome.")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(invalidContentMessage([&] { MediaStore::checkPackageImages(staged(c.media)); }), c.message) << c.name;
        EXPECT_TRUE(storedFiles().isEmpty()) << c.name;
    }
    // Unlike importImage, which writes ".jpg", a staged ".jpeg" identifier is accepted by the
    // package check.
    const QString jpegID = MediaIdentifier::digest(jpeg) + ".jpeg";
    const StagedMedia media = staged({{jpegID, jpeg}, {pngID, png}});
    MediaStore::checkPackageImages(media);
    // Files are moved only after the whole set has passed the check.
    MediaStore::moveStagedImages(media, mediaDir);
    EXPECT_EQ(storedFiles().size(), 2);
    EXPECT_TRUE(store.imageURL(jpegID).has_value());
}

TEST_F(MediaStoreTest, ImageURLOnlyForValidIdentifiersOfRegularFiles) {
    const QString identifier = store.importImage(ImageFixtures::encoded("png"), std::nullopt);
    EXPECT_TRUE(store.imageURL(identifier).has_value());
    // A relative path component in an identifier is refused even when the file it points to
    // exists.
    EXPECT_FALSE(store.imageURL("../" + identifier).has_value());
    QFile::remove(*store.imageURL(identifier));
    EXPECT_FALSE(store.imageURL(identifier).has_value());
    // A link planted under a valid name is neither served nor written through.
    QFile::link(root.filePath("elsewhere.png"), QDir(mediaDir).filePath(identifier));
    EXPECT_FALSE(store.imageURL(identifier).has_value());
    // The import refuses to write through the planted link instead of replacing it or following
    // it.
    EXPECT_EQ(invalidContentMessage([&] { store.importImage(ImageFixtures::encoded("png"), std::nullopt); }),
              QStringLiteral("La destinazione dell’immagine non è un file valido."));
}

TEST_F(MediaStoreTest, MediaFolderMustBeARealFolder) {
    const QString link = root.filePath(QStringLiteral("LinkedMedia"));
    QDir().mkpath(root.filePath(QStringLiteral("Real")));
    // The link points at a real folder, but the store refuses a media folder that is itself a
    // symbolic link.
    QFile::link(root.filePath(QStringLiteral("Real")), link);
    EXPECT_EQ(invalidContentMessage([&] { MediaStore(link).importImage(ImageFixtures::encoded("png"), std::nullopt); }),
              QStringLiteral("La cartella delle immagini non è una destinazione valida."));
}

TEST_F(MediaStoreTest, MediaFolderThatCannotBeCreatedGivesTheSystemsReason) {
    // "file" is a regular file, so a Media folder under it cannot be created.
    const QString blocked = QDir(writeFile(QStringLiteral("file"), "x")).filePath(QStringLiteral("Media"));
    try {
        MediaStore(blocked).importImage(ImageFixtures::encoded("png"), std::nullopt);
        // Reached only if the import did not throw.
        ADD_FAILURE() << "stored under a file";
    } catch (const PlatformError& error) {
        // The description is the path followed by the system's reason, here in the Italian locale.
        EXPECT_EQ(error.description(), blocked + QStringLiteral(": Non è una cartella"));
    }
}
