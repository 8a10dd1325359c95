/// @file main.cpp
/// @brief The zevrik program: everything it does starts from its command line.
#include "driver/command_line.h"

int main(int argc, char** argv) { return zevrik::run_command_line(argc, argv); }
