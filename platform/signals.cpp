#include "platform/signals.h"

#include <csignal>

void setUpSignals() {
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    // An ignored disposition is inherited across exec: the default action is wanted here.
    std::signal(SIGTERM, SIG_DFL);
}
