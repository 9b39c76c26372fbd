// Byte-for-byte comparison of outputs with golden files under tests/golden/. A mismatch
// names the first differing line and column. With VORLA_UPDATE_GOLDEN=1 in the environment
// the golden file is (re)written from the actual bytes instead.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

// Compares two byte strings; the failure message gives the first differing line (1-based,
// lines split at LF) and column, and both lines shown with control bytes escaped.
testing::AssertionResult BytesMatch(std::string_view expected, std::string_view actual);

// Compares `actual` with tests/golden/<relative_path>.
testing::AssertionResult MatchesGolden(const std::string& relative_path, std::string_view actual);

// Reads a file of the source tree (tests/...) whole; empty when it cannot be read.
std::string ReadSourceFile(const std::string& relative_path);
