#pragma once

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "shell/workspace.h"

namespace orvinel::shell {

// A command-line parameter that names nothing the program knows.
class EParameterError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An unattended run asked for something it cannot deliver: an SQL server the map file does not
// describe. Raised before anything is read or written.
class ETargetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One parameter split as the program reads it: one trailing "," removed, the name before the
// first "=" upper-cased (a to z only), the value after it cut to 255 characters.
struct Parameter {
  std::string name;
  std::string value;
};
Parameter SplitParameter(std::string word);

// What a NAME=VALUE parameter sets.
enum class ParameterKind {
  source_path,
  alias,
  code_file,
  documentation_file,
  documentation_format,
  unit_name,
  target,
  data_file,
  code_page,
  bad_values,
  reject_file,
  summary_file,
  settings_file,
  drop_tables,
  verify_file
};

// A parameter the command line accepts: its name and the other name it answers to (empty for none).
struct ParameterName {
  ParameterKind kind;
  std::string_view name;
  std::string_view synonym;
};

// Every parameter the command line accepts, in the order the usage lists them.
std::span<const ParameterName> AcceptedParameters();

// The parameter an upper-cased name stands for, nothing when it names none.
std::optional<ParameterKind> ParameterNamed(std::string_view name);

// The bad-value policy a BADVALUES value names (SKIP, NULL, STOP in any letter case), if any.
std::optional<sqlgen::BadValues> BadValuesNamed(const std::string& name);

// The parameters as the platform hands them over: the program's own name left out, empty words dropped.
std::vector<std::string> ProgramParameters(int argc, const char* const argv[]);

// Applies the parameters in order (source, unit name, output files, target). The first one that
// names nothing raises EParameterError "Program parameter(n) <word> cannot be interpreted."; an
// unknown alias raises the engine's error, a DOCFORMAT other than TEXT, MARKDOWN or HTML an
// EParameterError naming the formats. Each stops at that parameter.
void ApplyParameters(Workspace& workspace, const std::vector<std::string>& parameters);

// True when the parameters ask for an unattended run: a source and at least one output file.
bool WantsUnattendedRun(const Workspace& workspace);

// For an SQL target: raises ETargetError unless the map file is there and has the server's section
// with its "{FieldTypes}" line. The message names the server and the map file.
void CheckTarget(Workspace& workspace);

// With VERIFYFILE: raises EParameterError unless TARGET is an SQL server whose section has the
// verification phrases and DATAFILE is given.
void CheckVerifyFile(Workspace& workspace);

// The unattended run: checks the target, lists the source's tables, runs Process List and writes
// the output files (the documentation in DOCFORMAT, else as DOCFILE's extension says), then the
// data script (progress goes to `progress`) and its reject file, and with SUMMARYFILE the summary
// as JSON; the files replace their targets together at the end (see OutputSet), then one summary
// line a table is told as a notice. No target is replaced when any step fails; a data file with the
// PARADOX target raises EParameterError first. What the outputs leave out or set aside is in the
// workspace's outcome afterwards.
void RunUnattended(Workspace& workspace, const sqlgen::DataProgress& progress = {});

// What the program's start did with its parameters: an unattended run (everything went in, or
// some rows or values were set aside), or nothing yet for the window.
enum class StartUp { unattended_run, window_use };

// The program's start, for the window and the command line alike: applies the parameters and, when
// they ask for it, runs unattended. Otherwise the parameters are left for the window to use; with
// `list_source`, a source directory given opens with its tables listed, as if chosen in the window.
StartUp RunStartUp(Workspace& workspace, const std::vector<std::string>& parameters, bool list_source,
                   const sqlgen::DataProgress& progress = {});

// A failure as the user sees it, in the error box and on standard error alike: the message with a
// final "." added when it ends in a character that sorts after ".".
std::string FailureText(const std::string& message);

}  // namespace orvinel::shell
