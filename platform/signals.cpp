#include "platform/signals.h"

#include <csignal>

void ignoreInterrupts() { std::signal(SIGINT, SIG_IGN); }
