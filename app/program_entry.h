// The program's entry: the Qt application, the user-interface services of the toolkit,
// the command line, the running mutex, then RunApplication.
#pragma once

// Returns the program's exit code: RunApplication's, or non-zero for a failed start.
int QuorinLinkMain(int argc, char** argv);
