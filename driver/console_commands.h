// The French console keywords that set or show engine settings.
#pragma once

void commandNiveau();
void commandTempsFixe();
void commandTemps();
// The time-control dialogue of "temps": a numbered choice, then the figures it asks for.
void timeControlMenu();
void commandTrm();
void commandHorloge();
// One "mode" item; returns nothing, the loop goes on reading.
void commandMode();
// "configuration": which configuration file was read at start-up, if any.
void commandConfiguration();
