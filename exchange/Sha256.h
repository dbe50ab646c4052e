#pragma once

#include <QByteArrayView>
#include <QString>

#include <memory>

/// SHA-256 computed piece by piece, from the system's cryptography library, which uses the processor's
/// own instructions where it has them: several times faster than Qt's portable code on large images.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void add(QByteArrayView bytes);
    /// The digest of everything added, as 64 lower-case hexadecimal digits. Ends the computation.
    QString hex();

    /// The digest of `bytes` in one call.
    static QString hex(QByteArrayView bytes);

private:
    struct Context;
    std::unique_ptr<Context> m_context;
};
