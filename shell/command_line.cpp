#include "shell/command_line.h"

#include <optional>

#include "common/ascii_text.h"
#include "common/text_file.h"
#include "common/utf8.h"
#include "engine/code_page.h"
#include "shell/map_file_places.h"
#include "sqlgen/name_limit.h"
#include "sqlgen/sql_map_file.h"
#include "sqlgen/verify_script.h"

namespace orvinel::shell {
namespace {

constexpr std::size_t kMaxValueLength = 255;

constexpr ParameterName kParameters[] = {
    {ParameterKind::source_path, "DBPATH", "DATABASEPATH"},
    {ParameterKind::alias, "ALIAS", "ALIASNAME"},
    {ParameterKind::code_file, "PROCFILE", "PROCEDUREFILE"},
    {ParameterKind::documentation_file, "DOCFILE", "DOCUMENTATIONFILE"},
    {ParameterKind::documentation_format, "DOCFORMAT", ""},
    {ParameterKind::unit_name, "PROCNAME", "PROCEDURENAME"},
    {ParameterKind::target, "TARGET", "TARGETTYPE"},
    {ParameterKind::data_file, "DATAFILE", "DATA"},
    {ParameterKind::code_page, "CODEPAGE", ""},
    {ParameterKind::bad_values, "BADVALUES", ""},
    {ParameterKind::reject_file, "REJECTFILE", ""},
    {ParameterKind::summary_file, "SUMMARYFILE", ""},
    {ParameterKind::settings_file, "SETTINGS", ""},
    {ParameterKind::drop_tables, "DROP", ""},
    {ParameterKind::verify_file, "VERIFYFILE", ""},
};

}  // namespace

std::optional<sqlgen::BadValues> BadValuesNamed(const std::string& name) { return sqlgen::BadValuesNamed(name); }

Parameter SplitParameter(std::string word) {
  if (!word.empty() && word.back() == ',') word.pop_back();
  const auto equals = word.find('=');
  if (equals == std::string::npos) return {};
  return {UpperAscii(word.substr(0, equals)),
          std::string(FirstCodePoints(std::string_view(word).substr(equals + 1), kMaxValueLength))};
}

std::span<const ParameterName> AcceptedParameters() { return kParameters; }

std::optional<ParameterKind> ParameterNamed(std::string_view name) {
  for (const auto& parameter : kParameters) {
    if (name == parameter.name || (!parameter.synonym.empty() && name == parameter.synonym)) return parameter.kind;
  }
  return std::nullopt;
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
    const auto kind = ParameterNamed(parameter.name);
    if (!kind) {
      throw EParameterError("Program parameter(" + std::to_string(i + 1) + ") " + parameters[i] +
                            " cannot be interpreted.");
    }
    switch (*kind) {
      case ParameterKind::unit_name: workspace.SetProcName(parameter.value); break;
      case ParameterKind::code_file: workspace.state.ProcFileName = parameter.value; break;
      case ParameterKind::alias: workspace.SetAlias(parameter.value); break;
      case ParameterKind::source_path: workspace.SetDbPath(parameter.value); break;
      case ParameterKind::documentation_file: workspace.state.DocFileName = parameter.value; break;
      case ParameterKind::data_file: workspace.state.DataFileName = parameter.value; break;
      case ParameterKind::target: workspace.state.TargetType = parameter.value; break;
      case ParameterKind::documentation_format:
        workspace.state.DocFormat = report::DocFormatNamed(parameter.value);
        if (!workspace.state.DocFormat) {
          throw EParameterError("Program parameter(" + std::to_string(i + 1) + ") " + parameters[i] +
                                " names no documentation format: TEXT, MARKDOWN or HTML.");
        }
        break;
      case ParameterKind::bad_values:
        workspace.state.BadValuePolicy = BadValuesNamed(parameter.value);
        if (!workspace.state.BadValuePolicy) {
          throw EParameterError("Program parameter(" + std::to_string(i + 1) + ") " + parameters[i] +
                                " names no bad-value policy: SKIP, NULL or STOP.");
        }
        break;
      case ParameterKind::reject_file: workspace.state.RejectFileName = parameter.value; break;
      case ParameterKind::summary_file: workspace.state.SummaryFileName = parameter.value; break;
      case ParameterKind::settings_file:
        try {
          workspace.SetSettingsFile(parameter.value);
        } catch (const engine::ESettingsError& error) {
          throw EParameterError(error.what());
        }
        break;
      case ParameterKind::drop_tables: {
        const std::string answer = UpperAscii(parameter.value);
        if (answer != "YES" && answer != "NO") {
          throw EParameterError("Program parameter(" + std::to_string(i + 1) + ") " + parameters[i] +
                                " must be DROP=YES or DROP=NO.");
        }
        workspace.state.DropTables = answer == "YES";
        break;
      }
      case ParameterKind::verify_file: workspace.state.VerifyFileName = parameter.value; break;
      case ParameterKind::code_page: {
        const int code_page = engine::CodePageOfSetting(parameter.value);
        if (code_page == 0) {
          throw EParameterError("Program parameter(" + std::to_string(i + 1) + ") " + parameters[i] +
                                " names no code page this system can read: a number such as 850 or 1252, or a "
                                "language driver name such as DB437US0.");
        }
        workspace.session().SetCodePage(code_page);
        break;
      }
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

void CheckVerifyFile(Workspace& workspace) {
  const MainState& state = workspace.state;
  if (state.VerifyFileName.empty()) return;
  const std::string parameter = "Program parameter VERIFYFILE=" + state.VerifyFileName;
  if (state.TargetType == kParadoxTarget) {
    throw EParameterError(parameter + " needs an SQL server as TARGET: the PARADOX target loads no rows to verify.");
  }
  if (state.DataFileName.empty()) {
    throw EParameterError(parameter + " needs DATAFILE: the verification script checks the rows of the data script.");
  }
  if (!sqlgen::SectionVerifies(state.TargetType, workspace.MapFile())) {
    throw EParameterError(parameter + ": the section [" + state.TargetType + "] of " + workspace.MapFile().string() +
                          " has no verification phrases (VerifyDigest and VerifyTable), so no verification script "
                          "can be written for the SQL server " + state.TargetType + ".");
  }
}

void RunUnattended(Workspace& workspace, const sqlgen::DataProgress& progress) {
  if (!workspace.state.DataFileName.empty() && workspace.state.TargetType == kParadoxTarget) {
    throw EParameterError("Program parameter DATAFILE=" + workspace.state.DataFileName +
                          " needs an SQL server as TARGET: the PARADOX target writes Pascal code and no data script.");
  }
  CheckTarget(workspace);
  CheckVerifyFile(workspace);
  workspace.StartRun();
  const MainState& state = workspace.state;
  for (const auto& [parameter, file] :
       {std::pair{"PROCFILE", state.ProcFileName}, std::pair{"DOCFILE", state.DocFileName},
        std::pair{"DATAFILE", state.DataFileName}, std::pair{"REJECTFILE", state.RejectFileName},
        std::pair{"SUMMARYFILE", state.SummaryFileName}, std::pair{"VERIFYFILE", state.VerifyFileName}}) {
    if (!file.empty() && workspace.IsSourceFile(file)) {
      throw EParameterError("Program parameter " + std::string(parameter) + "=" + file +
                            " names a file of the source database " + workspace.SourceDatabase() +
                            ", which Orvinel never changes.");
    }
  }
  workspace.ListSourceTables();
  try {
    workspace.CheckSettingsTables();
  } catch (const engine::ESettingsError& error) {
    throw EParameterError(error.what());
  }
  if (state.TargetType != kParadoxTarget) sqlgen::CheckDistinctTableNames(workspace.SelectedTargetTables());
  const report::DocFormat doc_format = state.DocFormat.value_or(report::DocFormatOfFile(state.DocFileName));
  const bool text_documentation = !state.DocFileName.empty() && doc_format == report::DocFormat::Text;
  // Each file is written as its text is made; all of them take their names together, once
  // everything is read: a failure on the way leaves every target as it was.
  OutputSet outputs;
  OutputFile* code_file = state.ProcFileName.empty() ? nullptr : &outputs.Add(state.ProcFileName);
  OutputFile* documentation_file = state.DocFileName.empty() ? nullptr : &outputs.Add(state.DocFileName);
  OutputFile* data_file = state.DataFileName.empty() ? nullptr : &outputs.Add(state.DataFileName);
  std::optional<TextFileSink> code_text;
  std::optional<TextFileSink> documentation_text;
  if (code_file) code_text.emplace(*code_file);
  if (documentation_file) documentation_text.emplace(*documentation_file);
  if (state.ProcFileName.empty() && state.TargetType == kParadoxTarget) {
    if (text_documentation) workspace.GenDocumentation(*documentation_text);
  } else {
    DiscardedLines no_code;
    workspace.GenCode(code_text ? static_cast<LineSink&>(*code_text) : no_code,
                      text_documentation ? &*documentation_text : nullptr);
  }
  if (documentation_text && !text_documentation) workspace.WriteDocumentationIn(doc_format, *documentation_text);
  sqlgen::DataSummary summary;
  // The digests cost more than writing the rows: only a run that hands the figures on records them.
  const bool digests = !state.VerifyFileName.empty() || !state.SummaryFileName.empty();
  if (data_file) {
    summary = workspace.SaveData(outputs, *data_file, progress, nullptr, state.RejectFileName, digests).summary;
  }
  if (!state.SummaryFileName.empty()) TextFileSink(outputs.Add(state.SummaryFileName)).Add(sqlgen::SummaryJson(summary));
  if (!state.VerifyFileName.empty()) {
    TextFileSink(outputs.Add(state.VerifyFileName))
        .Add(sqlgen::VerifyScript(summary, state.TargetType, workspace.MapFile()));
  }
  outputs.Commit();
  if (data_file) {
    sqlgen::RemoveStaleRejectFile(summary, state.RejectFileName.empty() ? sqlgen::RejectFileOf(state.DataFileName)
                                                                        : std::filesystem::path(state.RejectFileName));
  }
  std::string lines;
  for (const auto& line : sqlgen::SummaryLines(summary)) lines += (lines.empty() ? "" : "\n") + line;
  if (!lines.empty()) workspace.notices().ShowMessage(lines);
  if (summary.AnySetAside()) workspace.outcome.Add("Rows or values were set aside: see " + summary.reject_file + ".");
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
