// The xboard GUI interrupts protocol-1 engines before each opponent move; we must survive it.
#pragma once

void ignoreInterrupts();
