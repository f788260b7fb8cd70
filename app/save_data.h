#pragma once

#include <QWidget>
#include <filesystem>

#include "shell/workspace.h"

namespace orvinel::app {

// Save Data: writes the data script on a worker thread while a modal progress dialog shows the
// table (its number of how many) and its rows done of rows total and offers Cancel. Errors (and the cancel) pass to the
// caller after the dialog has closed; notices of the run are shown then too. A cancelled or failed
// run leaves no file, and an earlier file as it was. Returns what each table's rows came to.
sqlgen::DataScriptCounts SaveDataWithProgress(QWidget* parent, shell::Workspace& workspace,
                                              const std::filesystem::path& file);

}  // namespace orvinel::app
