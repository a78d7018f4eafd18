#include "platform/signals.h"

#include <csignal>

void setUpSignals() {
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    // Past a file-size limit a write fails with an error the book builder reports, instead
    // of the signal ending the engine mid-game.
    std::signal(SIGXFSZ, SIG_IGN);
    // An ignored disposition is inherited across exec: the default action is wanted here.
    std::signal(SIGTERM, SIG_DFL);
}
