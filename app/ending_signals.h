#pragma once

namespace orvinel::app {

// Makes the signals that end a program by default (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM,
// SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ) remove the named temporary files of the outputs being written
// before they end the program as they would have. (SIGKILL cannot be caught: the next run writing
// the same file removes what it leaves.) A signal the program already handles or ignores (as
// one started in the background or under nohup does) keeps its disposition.
void RemoveTempFilesOnEndingSignals();

}  // namespace orvinel::app
