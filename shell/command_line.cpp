#include "shell/command_line.h"

#include <optional>

#include "common/ascii_text.h"
#include "common/text_file.h"
#include "common/utf8.h"
#include "engine/code_page.h"
#include "shell/map_file_places.h"
#include "sqlgen/sql_map_file.h"

namespace orvinel::shell {
namespace {

constexpr std::size_t kMaxValueLength = 255;

}  // namespace

Parameter SplitParameter(std::string word) {
  if (!word.empty() && word.back() == ',') word.pop_back();
  const auto equals = word.find('=');
  if (equals == std::string::npos) return {};
  return {UpperAscii(word.substr(0, equals)),
          std::string(FirstCodePoints(std::string_view(word).substr(equals + 1), kMaxValueLength))};
}

std::vector<std::string> ProgramParameters(int argc, const char* const argv[]) {
  std::vector<std::string> parameters;
  for (int i = 1; i < argc; ++i) {
    if (argv[i] != nullptr && argv[i][0] != '\0') parameters.emplace_back(argv[i]);
  }
  return parameters;
}

void ApplyParameters(Workspace& workspace, const std::vector<std::string>& parameters) {
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const Parameter parameter = SplitParameter(parameters[i]);
    const std::string& name = parameter.name;
    if (name == "PROCNAME" || name == "PROCEDURENAME") {
      workspace.SetProcName(parameter.value);
    } else if (name == "PROCFILE" || name == "PROCEDUREFILE") {
      workspace.state.ProcFileName = parameter.value;
    } else if (name == "ALIAS" || name == "ALIASNAME") {
      workspace.SetAlias(parameter.value);
    } else if (name == "DBPATH" || name == "DATABASEPATH") {
      workspace.SetDbPath(parameter.value);
    } else if (name == "DOCFILE" || name == "DOCUMENTATIONFILE") {
      workspace.state.DocFileName = parameter.value;
    } else if (name == "DATAFILE" || name == "DATA") {
      workspace.state.DataFileName = parameter.value;
    } else if (name == "TARGET" || name == "TARGETTYPE") {
      workspace.state.TargetType = parameter.value;
    } else if (name == "CODEPAGE") {
      const int code_page = engine::CodePageOfSetting(parameter.value);
      if (code_page == 0) {
        throw EParameterError("Program parameter(" + std::to_string(i + 1) + ") " + parameters[i] +
                              " names no code page this system can read: a number such as 850 or 1252, or a "
                              "language driver name such as DB437US0.");
      }
      workspace.session().SetCodePage(code_page);
    } else if (name == "DOCFORMAT") {
      workspace.state.DocFormat = report::DocFormatNamed(parameter.value);
      if (!workspace.state.DocFormat) {
        throw EParameterError("Program parameter(" + std::to_string(i + 1) + ") " + parameters[i] +
                              " names no documentation format: TEXT, MARKDOWN or HTML.");
      }
    } else {
      throw EParameterError("Program parameter(" + std::to_string(i + 1) + ") " + parameters[i] +
                            " cannot be interpreted.");
    }
  }
}

bool WantsUnattendedRun(const Workspace& workspace) {
  const MainState& state = workspace.state;
  return !state.SourcePath.empty() &&
         (!state.ProcFileName.empty() || !state.DocFileName.empty() || !state.DataFileName.empty());
}

void CheckTarget(Workspace& workspace) {
  const std::string& server = workspace.state.TargetType;
  if (server == kParadoxTarget) return;
  const std::filesystem::path map_file = workspace.MapFile();
  const std::string header = "[" + server + "]";
  switch (sqlgen::FindSqlMapSection(map_file, header)) {
    case sqlgen::SqlMapSection::usable: return;
    case sqlgen::SqlMapSection::no_file: {
      std::string places;
      for (const auto& directory : MapFileDirectories(workspace.state.StartupDirectory)) {
        places += (places.empty() ? "" : ", ") + sqlgen::SqlMapPath(directory).string();
      }
      throw ETargetError("Cannot open SQL Maps.txt: the SQL server " + server +
                         " needs the map file, and none can be read (looked for " + places + ").");
    }
    case sqlgen::SqlMapSection::no_section:
      throw ETargetError("The map file " + map_file.string() + " has no section " + header + " for the SQL server " +
                         server + ".");
    case sqlgen::SqlMapSection::no_field_types:
      throw ETargetError("The section " + header + " of the map file " + map_file.string() +
                         " has no {FieldTypes} line: the SQL server " + server + " would get no column types.");
  }
}

void RunUnattended(Workspace& workspace, const sqlgen::DataProgress& progress) {
  if (!workspace.state.DataFileName.empty() && workspace.state.TargetType == kParadoxTarget) {
    throw EParameterError("Program parameter DATAFILE=" + workspace.state.DataFileName +
                          " needs an SQL server as TARGET: the PARADOX target writes Pascal code and no data script.");
  }
  CheckTarget(workspace);
  workspace.outcome.Clear();
  const MainState& state = workspace.state;
  for (const auto& [parameter, file] : {std::pair{"PROCFILE", state.ProcFileName}, std::pair{"DOCFILE", state.DocFileName},
                                        std::pair{"DATAFILE", state.DataFileName}}) {
    if (!file.empty() && workspace.IsSourceFile(file)) {
      throw EParameterError("Program parameter " + std::string(parameter) + "=" + file +
                            " names a file of the source database " + workspace.SourceDatabase() +
                            ", which Orvinel never changes.");
    }
  }
  workspace.ListSourceTables();
  const report::DocFormat doc_format = state.DocFormat.value_or(report::DocFormatOfFile(state.DocFileName));
  const bool text_documentation = !state.DocFileName.empty() && doc_format == report::DocFormat::Text;
  // Each file is written as its text is made and takes its name only once everything is read: a
  // failure on the way leaves every target as it was.
  std::optional<TextFileSink> code_file;
  std::optional<TextFileSink> documentation_file;
  if (!state.ProcFileName.empty()) code_file.emplace(state.ProcFileName);
  if (!state.DocFileName.empty()) documentation_file.emplace(state.DocFileName);
  if (state.ProcFileName.empty() && state.TargetType == kParadoxTarget) {
    if (text_documentation) workspace.GenDocumentation(*documentation_file);
  } else {
    DiscardedLines no_code;
    workspace.GenCode(code_file ? static_cast<LineSink&>(*code_file) : no_code,
                      text_documentation ? &*documentation_file : nullptr);
  }
  if (documentation_file && !text_documentation) documentation_file->Add(workspace.DocumentationIn(doc_format));
  if (code_file) code_file->Commit();
  if (documentation_file) documentation_file->Commit();
  if (!state.DataFileName.empty()) workspace.SaveData(state.DataFileName, progress);
}

StartUp RunStartUp(Workspace& workspace, const std::vector<std::string>& parameters, bool list_source,
                   const sqlgen::DataProgress& progress) {
  ApplyParameters(workspace, parameters);
  if (!WantsUnattendedRun(workspace)) {
    if (list_source && !workspace.state.SourcePath.empty()) workspace.ListSourceTables();
    return StartUp::window_use;
  }
  RunUnattended(workspace, progress);
  return StartUp::unattended_run;
}

std::string FailureText(const std::string& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + '.';
  return message;
}

}  // namespace orvinel::shell
