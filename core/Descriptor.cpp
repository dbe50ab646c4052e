/*
 * Wraps one open descriptor: a failed open throws at once, and close reports its own failure,
 * while the destructor closes quietly.
 */
#include "core/Descriptor.h"

#include "core/SystemError.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

Descriptor::Descriptor(const QString& path, int flags, mode_t mode)
    : m_path(path), m_fd(::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, mode)) {
    if (m_fd < 0)
        throw systemError(path, errno);
}

Descriptor::~Descriptor() {
    if (m_fd >= 0)
        ::close(m_fd);
}

void Descriptor::fail(int error) const {
    throw systemError(m_path, error);
}

void Descriptor::close() {
    // Sets m_fd to -1 before closing, so the destructor never closes it a second time; EINTR is
    // not thrown.
    const int result = ::close(std::exchange(m_fd, -1));
    if (result != 0 && errno != EINTR)
        fail(errno);
}
