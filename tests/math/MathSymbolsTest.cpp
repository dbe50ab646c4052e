#include "math/MathSymbols.h"

#include <gtest/gtest.h>

namespace {

// `find` is a binary search: an entry out of order would silently become unknown.
TEST(MathSymbolsTest, EntriesAreSortedByNameWithoutDuplicates) {
    const auto& entries = MathSymbols::entries();
    ASSERT_FALSE(entries.empty());
    for (size_t i = 1; i < entries.size(); ++i)
        EXPECT_LT(std::string_view(entries[i - 1].name), std::string_view(entries[i].name)) << "entry " << i;
    for (const MathSymbols::Entry& entry : entries)
        EXPECT_EQ(MathSymbols::find(entry.name), &entry) << entry.name;
}

} // namespace
