// The math parser on any text, and the layout engine with the real math font on whatever parses. Inputs
// are read as UTF-8.
#include "math/MathFont.h"
#include "math/MathLayoutEngine.h"
#include "math/MathParser.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Without the font nothing would be laid out: stop at once rather than fuzz the parser alone.
    static MathFont* const font = MathFont::instance();
    if (!font)
        std::abort();
    const MathParseResult parsed =
        MathParser::parse(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (parsed.list) {
        MathLayoutEngine::Formula formula;
        MathLayoutEngine::layout(*parsed.list, 24, formula);
    }
    return 0;
}
