// The wait for a key: a person at a terminal presses one; a pipe or a closed input is never
// waited on and loses nothing to the wait.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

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
    feedStandardInput("");
    waitForKey();
    quietStandardInput();  // open, with nothing ever written
    waitForKey();
    SUCCEED();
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
