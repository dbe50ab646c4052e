#include "app/services/QuietDecoding.h"

#include <QtGlobal>

#include <tiffio.h>

#include <atomic>
#include <mutex>

namespace {

thread_local int decodingDepth = 0;
// Set just after this handler is installed: a message of another thread in that instant is lost.
std::atomic<QtMessageHandler> previousHandler = nullptr;

void dropWhileDecoding(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (decodingDepth > 0 && type != QtFatalMsg)
        return;
    if (const QtMessageHandler previous = previousHandler.load())
        previous(type, context, message);
}

} // namespace

QuietDecoding::QuietDecoding() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        previousHandler = qInstallMessageHandler(dropWhileDecoding);
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });
    ++decodingDepth;
}

QuietDecoding::~QuietDecoding() {
    --decodingDepth;
}
