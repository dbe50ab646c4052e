/*
 * Wraps an OpenSSL digest context: the constructor starts a SHA-256 computation, `add` feeds it
 * bytes in any number of pieces, and `hex` finishes it once, with every library failure thrown as
 * a PlatformError.
 */
#include "exchange/Sha256.h"

#include "core/QuendaError.h"

#include <openssl/evp.h>

struct Sha256::Context {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(context); }
};

namespace {

[[noreturn]] void unavailable() {
    throw PlatformError(QStringLiteral("Impossibile calcolare l’impronta SHA-256."));
}

} // namespace

Sha256::Sha256() : m_context(std::make_unique<Context>()) {
    if (!m_context->context || EVP_DigestInit_ex(m_context->context, EVP_sha256(), nullptr) != 1)
        unavailable();
}

Sha256::~Sha256() = default;

void Sha256::add(QByteArrayView bytes) {
    // Empty views are skipped without calling the library.
    if (!bytes.isEmpty() && EVP_DigestUpdate(m_context->context, bytes.data(), std::size_t(bytes.size())) != 1)
        unavailable();
}

QString Sha256::hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(m_context->context, digest, &length) != 1)
        unavailable();
    // SHA-256 yields 32 bytes, so the hexadecimal text has 64 digits.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
}

QString Sha256::hex(QByteArrayView bytes) {
    Sha256 hash;
    hash.add(bytes);
    return hash.hex();
}
