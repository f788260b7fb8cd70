// Input: a byte that picks the SQL server of the shipped map file, then a set of files (see
// UnpackFuzzFiles in fuzz_input.h) that becomes the source folder. Its tables go through all three
// generators as Process List runs them: the Pascal unit with the documentation report for the
// PARADOX target, then the SQL script and the data script for the server. Nothing is loaded
// anywhere; the outputs stay in memory except the data script, which goes to a folder of its own.
#include <string>
#include <vector>

#include "common/format.h"
#include "common/text_file.h"
#include "engine/dbi_errors.h"
#include "engine/session.h"
#include "shell/workspace.h"
#include "sqlgen/data_script.h"
#include "sqlgen/name_limit.h"
#include "tests/fuzz/fuzz_file.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_run.h"
#include "tests/fuzz/fuzz_tables.h"
#include "tests/fuzz/fuzz_target.h"

ORVINEL_FUZZ_TARGET(table_outputs, data, size) {
  using namespace orvinel;
  using namespace orvinel::testing;
  FuzzInput input(data, size);
  const std::uint8_t server_choice = input.Byte();
  const std::string_view rest = input.Rest();
  FuzzFolder& startup = StartupFolderWithMapFile("table_outputs_startup");
  FuzzFolder& source = FuzzFolder::Named("table_outputs");
  const auto files = UnpackFuzzFiles(reinterpret_cast<const std::uint8_t*>(rest.data()), rest.size());
  source.Fill(files);
  FuzzFolder& outputs = FuzzFolder::Named("table_outputs_data");
  outputs.Empty();

  IgnoredFuzzNotices notices(true);
  engine::Session session(startup.Path() / "no-alias-file");
  shell::Workspace workspace(session, notices, startup.Path());
  try {
    workspace.SetDbPath(source.Path().string() + "/");
    workspace.ListSourceTables();
    workspace.GenCode();
    CheckUtf8Lines(workspace.state.CodeText);
    CheckUtf8Lines(workspace.state.DocumentationText);
    CheckUtf8Lines(workspace.state.LibraryProjectText);
  } catch (const engine::EDBEngineError&) {
  } catch (const EConvertError&) {
  }
  workspace.LoadServerList();
  const auto& servers = workspace.state.TargetTypes;  // "PARADOX" first
  if (servers.size() < 2) std::abort();
  workspace.state.TargetType = servers[1 + server_choice % (servers.size() - 1)];
  try {
    workspace.GenCode();
    CheckUtf8Lines(workspace.state.CodeText);
    workspace.SaveData(outputs.Path() / "data.sql");
  } catch (const engine::EDBEngineError&) {
  } catch (const EConvertError&) {
  } catch (const sqlgen::ENameRefused&) {
  } catch (const sqlgen::EDataError&) {
  }
  return 0;
}
