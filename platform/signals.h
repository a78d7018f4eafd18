// The signals a GUI sends or causes: SIGINT, which xboard sends protocol-1 engines before each
// opponent move, is ignored; SIGPIPE is ignored so that a write to a GUI that has gone fails
// and the reader ends the session (input.h); SIGTERM ends the engine at once even when the
// process that started it ignored it. SIGXFSZ is ignored so that a file-size limit makes a
// write fail with an error instead of ending the engine.
#pragma once

void setUpSignals();
