// The wait for a key: a person at a terminal presses one; a pipe or a closed input is never
// waited on and loses nothing to the wait.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>

#include "platform/input.h"
#include "support/fixtures.h"

TEST(KeyWait, PipeKeepsItsWords) {
    feedStandardInput("go\n");
    waitForKey();
    char word[16];
    ASSERT_TRUE(readToken(word, sizeof word));
    EXPECT_STREQ(word, "go");
}

TEST(KeyWait, ClosedOrSilentInputDoesNotBlock) {
    // Each wait runs apart and must be over long before the guard's limit.
    auto returns = [](auto prepare) {
        prepare();
        auto wait = std::async(std::launch::async, [] { waitForKey(); });
        return wait.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    };
    EXPECT_TRUE(returns([] { feedStandardInput(""); }));
    char word[16];
    EXPECT_FALSE(readToken(word, sizeof word));          // the end of input is still there to be seen
    EXPECT_TRUE(returns([] { quietStandardInput(); }));  // open, with nothing ever written
}

TEST(KeyWait, TerminalWaitsForOneKey) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) GTEST_SKIP() << "no pseudo-terminal";
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    const int savedInput = dup(0);
    ASSERT_GE(dup2(terminal, 0), 0);
    resetInputReader();
    // The key is there before the wait begins; the rest of the line is left for the reader.
    ASSERT_EQ(write(master, "kgo\n", 4), 4);
    waitForKey();
    char word[16];
    ASSERT_TRUE(readToken(word, sizeof word));
    EXPECT_STREQ(word, "go");
    dup2(savedInput, 0);
    close(savedInput);
    close(terminal);
    close(master);
    resetInputReader();
}
