// Whole files and listings compared byte for byte. EXPECT_EQ would print both texts
// in full (megabytes for a big listing) and `a == b` only prints false; this says
// where they part.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

namespace fstest {

// Success when the two are the same bytes. Otherwise the message gives both sizes,
// the offset (and line) of the first byte that differs, and the bytes around it in
// each, escaped: EXPECT_TRUE(fstest::SameBytes(expected, actual)) << what;
::testing::AssertionResult SameBytes(std::string_view expected, std::string_view actual);

}  // namespace fstest
