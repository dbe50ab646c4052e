/*
 * Looks up symbol entries in two ways over the one table: by control-sequence name through a
 * binary search of the name-sorted entries, and by code point through a hash map built once from
 * those entries.
 */
#include "math/MathSymbols.h"

#include <algorithm>
#include <unordered_map>

namespace MathSymbols {

const Entry* find(std::string_view name) {
    const auto& table = entries();
    // The binary search relies on entries() being sorted by name; when the name is absent it lands
    // on the next larger name or the end.
    auto it = std::lower_bound(table.begin(), table.end(), name,
                               [](const Entry& e, std::string_view n) { return std::string_view(e.name) < n; });
    if (it == table.end() || std::string_view(it->name) != name)
        return nullptr;
    return &*it;
}

const Entry* findCodePoint(char32_t codePoint) {
    // Built on the first call only; C++ initialises a function-local static once, even when
    // threads race.
    static const std::unordered_map<char32_t, const Entry*> byCodePoint = [] {
        std::unordered_map<char32_t, const Entry*> map;
        for (const Entry& e : entries()) {
            // Accents and spaces are typed as commands, never as characters.
            if (e.symbolClass == SymbolClass::accent || e.symbolClass == SymbolClass::space)
                continue;
            // Entries come in name order and emplace keeps an existing key, so when code points
            // repeat, the first entry by name wins.
            map.emplace(e.codePoint, &e);
        }
        return map;
    }();
    auto it = byCodePoint.find(codePoint);
    return it == byCodePoint.end() ? nullptr : it->second;
}

} // namespace MathSymbols
