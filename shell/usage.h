#pragma once

#include <string>
#include <vector>

namespace orvinel::shell {

// What the program answers to a word of its own rather than a parameter.
enum class ProgramOption { none, help, version };
ProgramOption FindProgramOption(const std::vector<std::string>& parameters);

// The text of --help: usage, parameters, exit statuses and the places of the map file, as
// searched from `startup_directory`.
std::string UsageText(const std::string& startup_directory);

// The text of --version.
std::string VersionText();

// True when the words ask for a run without the window: a source (the last DBPATH or ALIAS is not
// empty) and an output file (PROCFILE, DOCFILE or DATAFILE). Such a run never shows a window or waits.
bool AsksForUnattendedRun(const std::vector<std::string>& parameters);

}  // namespace orvinel::shell
