#pragma once
// Runs a piece of a test in a child process with a deadline, for code that might hang (an open()
// that waits on a named pipe): a hang then fails the test instead of stopping the suite.
#include <functional>

namespace zopt::test {

// The value |body| returns (0..255) from a forked child, or -1 when the child had not finished
// within |seconds| (it is then killed) or did not end normally.
int RunInChildWithin(int seconds, const std::function<int()>& body);

}  // namespace zopt::test
