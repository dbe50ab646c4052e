#include "app/services/LinkAddress.h"

#include "app/services/RichTextCodec.h"
#include "core/QuendaError.h"
#include "core/RichTextDocument.h"
#include "core/UriReference.h"

namespace {

bool isPlainWebHost(const QString& host) {
    return host.contains(u'.') && !host.startsWith(u'.') && !host.endsWith(u'.') && !host.contains(u"..");
}

} // namespace

QString normalizedLinkAddress(const QString& typed) {
    const QString trimmed = typed.trimmed();
    if (trimmed.isEmpty())
        return trimmed;
    if (const auto reference = UriReference::parse(trimmed); reference && reference->scheme)
        return trimmed;
    // An at sign reads as an e-mail address or credentials: guessing a scheme for it could send the person
    // somewhere else than they meant. Spaces and control characters need no test of their own: the URI
    // grammar refuses them, so the candidate below never parses.
    if (trimmed.contains(u'@'))
        return trimmed;
    const QString candidate =
        (trimmed.startsWith(u"//") ? QStringLiteral("https:") : QStringLiteral("https://")) + trimmed;
    const auto reference = UriReference::parse(candidate);
    if (!reference || !isPlainWebHost(reference->host) || reference->userinfo)
        return trimmed;
    return candidate;
}

QString linkLabel(const QString& label, const QString& normalizedAddress) {
    return label.trimmed().isEmpty() ? normalizedAddress : label;
}

std::optional<QString> linkValidationMessage(const QString& label, const QString& typed) {
    const QString address = normalizedLinkAddress(typed);
    if (address.isEmpty())
        return QStringLiteral("Inserisci l’indirizzo del collegamento.");
    try {
        RichTextDocument{{{.text = linkLabel(label, address), .link = address}}}.validate();
    } catch (const QuendaError& error) {
        return error.message();
    }
    if (!RichTextCodec::safeLink(address))
        return QStringLiteral("Usa un indirizzo web o un collegamento mailto valido.");
    return std::nullopt;
}
