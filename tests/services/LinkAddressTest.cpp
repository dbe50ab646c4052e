#include "app/services/LinkAddress.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

const char* const kEmpty = "Inserisci l’indirizzo del collegamento.";
const char* const kInvalid = "Il collegamento non è valido.";
const char* const kUnsupported = "Usa un collegamento http, https o mailto valido.";
const char* const kUnopenable = "Usa un indirizzo web o un collegamento mailto valido.";

std::optional<QString> message(const char* text) {
    return text ? std::optional(QString::fromUtf8(text)) : std::nullopt;
}

} // namespace

TEST(LinkAddressTest, NormalisesTheTypedAddressAndChecksTheResult) {
    const struct {
        const char* typed;
        const char* normalized;
        const char* message; // nullptr: the link can be inserted
    } cases[] = {
        // A bare domain gets a secure web scheme, after trimming.
        {"example.com/path?q=1#top", "https://example.com/path?q=1#top", nullptr},
        {"  it.wikipedia.org/wiki/Roma \n", "https://it.wikipedia.org/wiki/Roma", nullptr},
        {"//example.com/x", "https://example.com/x", nullptr},
        {"192.168.1.10:8080/admin", "https://192.168.1.10:8080/admin", nullptr},
        // A scheme is kept as written, whatever it is.
        {"HTTP://Example.com", "HTTP://Example.com", nullptr},
        {"mailto:mario@example.com", "mailto:mario@example.com", nullptr},
        {"ftp://example.com/file", "ftp://example.com/file", kUnsupported},
        {"javascript:alert(1)", "javascript:alert(1)", kUnsupported},
        // Well-formed, but no host a browser could reach.
        {"-x.com/a", "https://-x.com/a", kUnopenable},
        // At signs and spaces are kept as typed, and then refused.
        {"mario@example.com", "mario@example.com", kInvalid},
        {"example.com/@mario", "example.com/@mario", kInvalid},
        {"example.com/a b", "example.com/a b", kInvalid},
        {"example.com/a\tb", "example.com/a\tb", kInvalid},
        // Hosts that do not look like a web address are kept as typed.
        {"localhost/x", "localhost/x", kInvalid},
        {"example..com", "example..com", kInvalid},
        {".example.com", ".example.com", kInvalid},
        {"example.com./x", "example.com./x", kInvalid},
        {"//", "//", kInvalid},
        // Credentials parse as a scheme ("user") and stay as typed.
        {"user:password@example.com", "user:password@example.com", kUnsupported},
        // Nothing to link to.
        {"", "", kEmpty},
        {" \n\t ", "", kEmpty},
    };
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(normalizedLinkAddress(typed), QString::fromUtf8(c.normalized));
        EXPECT_EQ(linkValidationMessage(QStringLiteral("Etichetta"), typed), message(c.message));
    }
}

TEST(LinkAddressTest, TheLabelIsCheckedAsTheLinkedTextItBecomes) {
    const QString address = QStringLiteral("example.com");
    EXPECT_EQ(linkLabel(QStringLiteral(" Sito "), QStringLiteral("https://example.com")), QStringLiteral(" Sito "));
    EXPECT_EQ(linkLabel(QStringLiteral(" \n "), QStringLiteral("https://example.com")),
              QStringLiteral("https://example.com"));
    EXPECT_EQ(linkValidationMessage(QStringLiteral("  "), address), std::nullopt);
    // A label carrying an attachment character would make a run the document cannot hold.
    EXPECT_EQ(linkValidationMessage(QStringLiteral("a\uFFFCb"), address),
              QStringLiteral("Il contenuto contiene un allegato senza immagine o formula."));
    EXPECT_EQ(linkValidationMessage(QString(600 * 1024, QChar(u'à')), address),
              QStringLiteral("Il contenuto della carta supera il limite di 1 MiB."));
    // The address is checked before the label.
    EXPECT_EQ(linkValidationMessage(QStringLiteral("a\uFFFCb"), QString()), QString::fromUtf8(kEmpty));
}
