#include "platform/termination_hold.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

namespace zopt::platform {
namespace {

enum class Before { kDefault, kIgnored, kOwnHandler };

constexpr int kOwnHandlerExit = 9;
constexpr int kNormalExit = 7;

void OwnHandler(int) {
    ::_exit(kOwnHandlerExit);
}

struct Outcome {
    int status = -1;
    bool heldPartEnded = false;
};

// In a child, |signal| arrives inside two nested holds; the child tells through a pipe that the
// held part ran to its end, then leaves the outer hold.
Outcome SignalWhileHeld(int signal, Before before) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeEnds[0]);
        // A test run under nohup, or started in the background by a script, inherits the
        // signal ignored; the default case must start from the default.
        if (before == Before::kDefault) ::signal(signal, SIG_DFL);
        if (before == Before::kIgnored) ::signal(signal, SIG_IGN);
        if (before == Before::kOwnHandler) ::signal(signal, &OwnHandler);
        {
            TerminationHold hold;
            {
                TerminationHold inner;
                ::kill(::getpid(), signal);
            }
            // The inner hold's end does not let it through either.
            if (::write(pipeEnds[1], "x", 1) != 1) ::_exit(3);
        }
        ::_exit(kNormalExit);
    }
    ::close(pipeEnds[1]);
    Outcome outcome;
    char byte = 0;
    outcome.heldPartEnded = ::read(pipeEnds[0], &byte, 1) == 1;
    ::close(pipeEnds[0]);
    if (pid < 0 || ::waitpid(pid, &outcome.status, 0) != pid) outcome.status = -1;
    return outcome;
}

TEST(TerminationHoldTest, ASignalTakesEffectWhenTheLastHoldEnds) {
    struct Case {
        const char* name;
        int signal;
        Before before;
        int wantSignal;  // 0: the child exits with wantExit
        int wantExit;
    };
    const Case cases[] = {
        {"terminal closed", SIGHUP, Before::kDefault, SIGHUP, 0},
        {"terminate", SIGTERM, Before::kDefault, SIGTERM, 0},
        {"interrupt", SIGINT, Before::kDefault, SIGINT, 0},
        {"ignored stays ignored", SIGTERM, Before::kIgnored, 0, kNormalExit},
        {"a handler of its own runs afterwards", SIGHUP, Before::kOwnHandler, 0, kOwnHandlerExit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = SignalWhileHeld(c.signal, c.before);
        EXPECT_TRUE(outcome.heldPartEnded);
        if (c.wantSignal != 0) {
            ASSERT_TRUE(WIFSIGNALED(outcome.status)) << outcome.status;
            EXPECT_EQ(WTERMSIG(outcome.status), c.wantSignal);
        } else {
            ASSERT_TRUE(WIFEXITED(outcome.status)) << outcome.status;
            EXPECT_EQ(WEXITSTATUS(outcome.status), c.wantExit);
        }
    }
}

}  // namespace
}  // namespace zopt::platform
