#include "pascalgen/creation_unit.h"

#include <initializer_list>

#include "common/base_name.h"
#include "pascalgen/creation_unit_state.h"
#include "pascalgen/helper_templates.h"
#include "pascalgen/library_project.h"
#include "pascalgen/procedure_frame.h"
#include "pascalgen/ri_procedure.h"
#include "pascalgen/vc_procedure.h"

namespace orvinel::pascalgen {
namespace {

constexpr const char* kDriverType = "PARADOX";
constexpr const char* kIndent = "   ";

// Appends each text as a line of its own, indented once.
void AppendIndented(LineList& lines, std::initializer_list<const char*> texts) {
  for (const char* text : texts) lines.push_back(std::string(kIndent) + text);
}

// "procedure Rint_x(Master, Detail : ttable);" becomes "   Rint_x(Master, Detail );": the word
// "procedure" goes, the text is cut before its ":" and closed.
std::string CallLine(const std::string& declaration) {
  std::string call = declaration.substr(declaration.find(' ') + 1);
  call = call.substr(0, call.find(':'));
  return kIndent + call + ");";
}

void WriteHeader(const std::string& library_name, const std::string& unit_name, const CreationUnitSettings& settings,
                 LineList& code_text) {
  LineList header;
  header.push_back("{" + std::string(65, '#'));
  if (settings.library_mode) header.push_back("  DLL Name:       " + library_name);
  header.push_back("  Unit Name:      " + unit_name);
  header.push_back("  Code generated: " + settings.date_stamp);
  header.push_back(" " + std::string(65, '#') + "}");
  header.push_back("");
  code_text.insert(code_text.begin(), header.begin(), header.end());
}

void WriteFrame(const std::string& unit_name, const CreationUnitState& state, bool library_mode, LineList& lines) {
  lines.push_back("unit " + unit_name + ";");
  lines.push_back("");
  lines.push_back("interface");
  lines.push_back("");
  lines.push_back("uses sysUtils, BDE, DB, DBTables;");
  lines.push_back("");
  if (state.NeedAddRI) lines.push_back("procedure AddRI(Master, Detail: TTable; vRINT: pRINTDesc);");
  if (state.NeedAddVC) lines.push_back("procedure AddVC(Detail: TTable; vChk: pVChkDesc; NumVChks : word);");
  lines.push_back(library_mode ? "procedure CreateTableStructs(const DstAliasOrDir : PChar); StdCall;"
                               : "procedure CreateTableStructs(const DstAliasOrDir : PChar);");
  lines.insert(lines.end(), state.ProcedureNameList.begin(), state.ProcedureNameList.end());
  lines.push_back("");
  lines.push_back("var");
  AppendIndented(lines, {"DataBase1 : TDatabase;", "Detail : tTable;", "Master : tTable;"});
  lines.push_back("");
  lines.push_back("implementation");
  lines.push_back("");
  lines.push_back("procedure CreateTableStructs(const DstAliasOrDir : PChar);");
  lines.push_back("begin");
  AppendIndented(lines, {"Detail := tTable.create(nil);",
                         "Master := tTable.create(nil);",
                         "DataBase1 := TDatabase.create(nil);",
                         "DataBase1.Name := 'DB1';",
                         "DataBase1.DataBaseName := 'DataBase';",
                         "DataBase1.DriverName := 'STANDARD';",
                         "DataBase1.Connected := TRUE;",
                         "DataBase1.Directory := DstAliasOrDir;",
                         "Detail.DatabaseName := DataBase1.DataBaseName;",
                         "Master.DatabaseName := DataBase1.DataBaseName;"});
  lines.push_back("");
  AppendIndented(lines, {"BuildTables(DstAliasOrDir);"});
  if (state.NeedAddRI || state.NeedAddVC) {
    // The first entry is BuildTables, called above.
    for (std::size_t entry = 1; entry < state.ProcedureNameList.size(); ++entry) {
      lines.push_back(CallLine(state.ProcedureNameList[entry]));
    }
    lines.push_back("");
    AppendIndented(lines, {"// end create procedures"});
  }
  lines.push_back("");
  AppendIndented(lines, {"DataBase1.free;", "Detail.free;", "Master.Free;"});
  lines.push_back("end;");
  lines.push_back("");
}

}  // namespace

void GenerateCreationUnit(const std::string& source_database, const TablesList& tables, LineList& code_text,
                          const LineList& build_tables_text, engine::TTable& detail,
                          const CreationUnitSettings& settings, LineList& library_project_text) {
  const std::string library_name = ExtractBaseName(settings.dll_name);
  const std::string unit_name = ExtractBaseName(settings.proc_name);

  CreationUnitState state;
  DeclareProcedure(state, "BuildTables(AliasOrDir: string)");

  detail.DatabaseName = source_database;
  for (const auto& name : tables.SelectedTables()) {
    detail.TableName = name;
    const engine::OpenedTable open(detail);
    GenerateRiProcedure(detail, state);
    GenerateVcProcedure(detail, state, kDriverType);
  }

  if (settings.library_mode) GenerateLibraryProject(library_name, unit_name, library_project_text);
  WriteFrame(unit_name, state, settings.library_mode, code_text);
  code_text.push_back("");
  code_text.insert(code_text.end(), build_tables_text.begin(), build_tables_text.end());
  code_text.push_back("");
  code_text.insert(code_text.end(), state.ProcedureTextList.begin(), state.ProcedureTextList.end());
  code_text.push_back("");
  if (state.NeedAddRI) WriteAddRiTemplate(code_text);
  if (state.NeedAddVC) WriteAddVcTemplate(code_text);
  code_text.push_back("");
  code_text.push_back("end.");
  code_text.push_back("");
  WriteHeader(library_name, unit_name, settings, code_text);
}

}  // namespace orvinel::pascalgen
