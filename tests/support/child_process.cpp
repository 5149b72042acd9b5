/*
 * Forks, lets the child exit with the body's result, and polls for that exit until the deadline.
 */
#include "support/child_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace zopt::test {

int RunInChildWithin(int seconds, const std::function<int()>& body) {
    pid_t pid = ::fork();
    if (pid < 0) return -1;
    // _exit skips atexit handlers and inherited stdio buffers; the mask keeps eight bits, so 256
    // becomes 0.
    if (pid == 0) ::_exit(body() & 0xFF);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    for (;;) {
        // WNOHANG returns 0 while the child runs, which leads to the short sleep.
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0 || std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace zopt::test
