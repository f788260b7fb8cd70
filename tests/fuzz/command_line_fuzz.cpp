// Input: the words of a command line, one per line, up to a NUL byte; after it, a set of files (see
// UnpackFuzzFiles in fuzz_input.h) that becomes a source folder. The words are read as the program
// reads them without a window: its own options, then the parameters applied in order and, when
// they ask for one, the unattended run. So that nothing is written outside the temporary folder,
// a source directory becomes that source folder and each output file keeps only its last name
// part, in a folder of its own; the map file is the shipped one and no alias file exists.
#include <algorithm>
#include <string>
#include <vector>

#include "common/format.h"
#include "common/text_file.h"
#include "engine/dbi_errors.h"
#include "engine/session.h"
#include "shell/command_line.h"
#include "shell/usage.h"
#include "shell/workspace.h"
#include "sqlgen/data_script.h"
#include "sqlgen/name_limit.h"
#include "tests/fuzz/fuzz_file.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_run.h"
#include "tests/fuzz/fuzz_tables.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

// The output file inside `folder`: the last part of the name the parameter gave.
std::string InsideFolder(const std::filesystem::path& folder, const std::string& name) {
  if (name.empty()) return name;
  std::string last = name.substr(name.rfind('/') + 1);
  if (last.empty() || last == "." || last == "..") last = "out";
  return (folder / last).string();
}

}  // namespace

ORVINEL_FUZZ_TARGET(command_line, data, size) {
  using namespace orvinel;
  using namespace orvinel::testing;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t words_end = std::min(input.find('\0'), input.size());
  std::vector<std::string> words;
  for (std::size_t start = 0; start < words_end;) {
    const std::size_t end = std::min(input.find('\n', start), words_end);
    words.emplace_back(input.substr(start, end - start));
    start = end + 1;
  }
  const std::string_view files = input.substr(std::min(words_end + 1, input.size()));

  FuzzFolder& startup = StartupFolderWithMapFile("command_line_startup");
  FuzzFolder& source = FuzzFolder::Named("command_line");
  const auto source_files = UnpackFuzzFiles(reinterpret_cast<const std::uint8_t*>(files.data()), files.size());
  source.Fill(source_files);
  FuzzFolder& outputs = FuzzFolder::Named("command_line_outputs");
  outputs.Empty();

  // The words as the platform hands them over (empty ones dropped), behind the program's name.
  std::vector<const char*> argv{"orvinel"};
  for (const auto& word : words) argv.push_back(word.c_str());
  const std::vector<std::string> parameters = shell::ProgramParameters(static_cast<int>(argv.size()), argv.data());
  if (shell::FindProgramOption(parameters) == shell::ProgramOption::help) {
    if (shell::UsageText(startup.Path().string()).empty()) std::abort();
    return 0;
  }
  shell::AsksForUnattendedRun(parameters);

  // Parameters may name anything: notices quote them as they are.
  IgnoredFuzzNotices notices(false);
  engine::Session session(startup.Path() / "no-alias-file");
  shell::Workspace workspace(session, notices, startup.Path());
  try {
    shell::ApplyParameters(workspace, parameters);
    if (!shell::WantsUnattendedRun(workspace)) return 0;
    shell::MainState& state = workspace.state;
    if (!state.SourcePath.empty() && state.SourceName.empty()) workspace.SetDbPath(source.Path().string() + "/");
    state.ProcFileName = InsideFolder(outputs.Path(), state.ProcFileName);
    state.DocFileName = InsideFolder(outputs.Path(), state.DocFileName);
    state.DataFileName = InsideFolder(outputs.Path(), state.DataFileName);
    shell::RunUnattended(workspace);
  } catch (const shell::EParameterError&) {
  } catch (const shell::ETargetError&) {
  } catch (const engine::EDBEngineError&) {
  } catch (const EConvertError&) {
  } catch (const EFileError&) {
  } catch (const sqlgen::ENameRefused&) {
  } catch (const sqlgen::EDataError&) {
  }
  return 0;
}
