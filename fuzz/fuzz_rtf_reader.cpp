// The RTF reader of paste on arbitrary bytes: it reads runs or refuses with PlatformError, and what it reads
// is never larger than the input.
#include "app/services/RtfReader.h"
#include "core/QuendaError.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        qsizetype length = 0;
        for (const RtfRun& run : RtfReader::read(input))
            length += run.run.text.size() + run.picture.size();
        if (length > input.size())
            std::abort();
    } catch (const PlatformError&) {
    }
    return 0;
}
