#pragma once

namespace orvinel::app {

// The unattended run, and the program without a display: the command-line parameters are
// applied and the run is made; messages and errors go to standard error. Returns the exit
// status: 0 done, 1 the run failed, 2 the command line cannot be used, 3 the
// outputs were written and some tables, rows or values were left out or set aside.
int RunHeadless(int argc, char* argv[]);

}  // namespace orvinel::app
