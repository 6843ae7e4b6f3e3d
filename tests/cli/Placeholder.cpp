/*
 * An empty test that passes whenever this test binary builds and runs.
 */
#include <gtest/gtest.h>
TEST(CliPlaceholder, Builds) {}
