// The program's entry: banner, configuration, command line, tables, then the main loop.
#pragma once

int engineMain(int argc, char** argv);
