// Time controls: the "temps" dialogue, the time allowed per move and the clock charge.
#pragma once

void timeControlMenu();
