/*
 * Gives each listed signal that still has its default action a handler that removes the pending
 * temporary files, restores the default action and raises the signal again, so that the process
 * still ends by that signal.
 */
#include "app/ending_signals.h"

#include <signal.h>

#include "common/text_file.h"

namespace orvinel::app {
namespace {

extern "C" void RemoveTempFilesAndEnd(int signal_number) {
  RemovePendingTempFiles();
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

}  // namespace

void RemoveTempFilesOnEndingSignals() {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ}) {
    struct sigaction current {};
    if (::sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction handler {};
    handler.sa_handler = RemoveTempFilesAndEnd;
    sigemptyset(&handler.sa_mask);
    ::sigaction(signal_number, &handler, nullptr);
  }
}

}  // namespace orvinel::app
