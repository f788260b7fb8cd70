#pragma once

namespace orvinel::app {

// Makes SIGINT, SIGTERM and SIGHUP remove the temporary files of the outputs being written before
// they end the program as they would have. A signal the program already handles or ignores (as
// one started in the background or under nohup does) keeps its disposition.
void RemoveTempFilesOnEndingSignals();

}  // namespace orvinel::app
