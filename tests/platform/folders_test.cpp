/*
 * Checks that a closing slash is added once, and none to an empty path.
 */
#include "platform/folders.h"

#include <gtest/gtest.h>

namespace zopt::platform {
namespace {

TEST(Folders, WithBackslash) {
    EXPECT_EQ(WithBackslash(""), "");
    EXPECT_EQ(WithBackslash("/a"), "/a/");
    EXPECT_EQ(WithBackslash("/a/"), "/a/");
}

}  // namespace
}  // namespace zopt::platform
