/*
 * Checks RtfReader::read, which turns RTF bytes into RtfRun items. Each item holds a rich text run
 * and, for a picture, the picture's bytes. Malformed input throws PlatformError.
 */
#include "app/services/RtfReader.h"
#include "core/QuendaError.h"

#include "support/QtPrinters.h"
#include "support/RichTextPrinters.h"

#include <gtest/gtest.h>

namespace {

// Concatenates the runs' text so escapes can be compared as one string.
QString textOf(const QList<RtfRun>& runs) {
    QString text;
    for (const RtfRun& run : runs)
        text += run.run.text;
    return text;
}

TEST(RtfReaderTest, RefusesWhatIsNotWholeRtf) {
    for (const QByteArray& input :
         {QByteArray(), QByteArray("testo"), QByteArray("{\\rtf1 aperto"), QByteArray("{\\rtf1 a}}"),
          QByteArray("{\\rtf1 \\'zz}"), QByteArray("{\\rtf1 \\") + QByteArray(40, 'a') + "}",
          QByteArray("{\\rtf1 \\u12345678901}"),
          QByteArray("{\\rtf1 ") + QByteArray(RtfReader::kMaximumDepth, '{') +
              QByteArray(RtfReader::kMaximumDepth, '}') + "}"})
        EXPECT_THROW(RtfReader::read(input), PlatformError) << input.left(40).toStdString();
    EXPECT_NO_THROW(RtfReader::read("{\\rtf1 " + QByteArray(RtfReader::kMaximumDepth - 1, '{') +
                                    QByteArray(RtfReader::kMaximumDepth - 1, '}') + "}"));
}

TEST(RtfReaderTest, ReadsEscapesAndSkipsWhatIsNoText) {
    const QList<RtfRun> runs = RtfReader::read(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1;}{\\*\\unknown nascosto}"
        "perch\\'e9 \\'80 \\uc2\\u8364xx!\\uc1 \\u-10179?\\u-8704? \\{\\}\\\\\\~a\\tab b\\line c\\u55357?}");
    EXPECT_EQ(textOf(runs), QStringLiteral("perché € €!😀 {}\\\u00A0a\tb\nc\uFFFD"));
}

// A HYPERLINK field links its result, while the \l bookmark form yields plain text. The \shppict
// PNG keeps its hex bytes, \nonshppict is skipped, and the EMF picture becomes an object character
// with no bytes.
TEST(RtfReaderTest, ReadsFieldsAsLinksAndPicturesWithTheirBytes) {
    const QList<RtfRun> runs = RtfReader::read(
        "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"https://a.it/x\"}{\\fldrslt {\\b qui}}} "
        "{\\field{\\*\\fldinst HYPERLINK \\\\l \"segno\"}{\\fldrslt ancora}}"
        "{\\*\\shppict{\\pict\\pngblip 89504e47}}{\\nonshppict{\\pict\\wmetafile8 0102}}{\\pict\\emfblip 0102}}");
    ASSERT_EQ(runs.size(), 4);
    EXPECT_EQ(runs[0].run,
              (RichTextRun{.text = QStringLiteral("qui"), .bold = true, .link = QStringLiteral("https://a.it/x")}));
    EXPECT_EQ(runs[1].run, (RichTextRun{.text = QStringLiteral(" ancora")}));
    EXPECT_EQ(runs[2].picture, QByteArray("\x89PNG"));
    EXPECT_EQ(runs[3].run.text, QString(QChar::ObjectReplacementCharacter));
    EXPECT_TRUE(runs[3].picture.isEmpty());
}

} // namespace
