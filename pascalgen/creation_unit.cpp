#include "pascalgen/creation_unit.h"

#include <initializer_list>

#include "common/ascii_text.h"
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
void AppendIndented(LineSink& lines, std::initializer_list<const char*> texts) {
  for (const char* text : texts) lines.Add(std::string(kIndent) + text);
}

// "procedure Rint_x(Master, Detail : ttable);" becomes "   Rint_x(Master, Detail );": the word
// "procedure" goes, the text is cut before its ":" and closed.
std::string CallLine(const std::string& declaration) {
  std::string call = declaration.substr(declaration.find(' ') + 1);
  call = call.substr(0, call.find(':'));
  return kIndent + call + ");";
}

void WriteHeader(const std::string& library_name, const std::string& unit_name, const CreationUnitSettings& settings,
                 LineSink& code_text) {
  code_text.Add("{" + std::string(65, '#'));
  if (settings.library_mode) code_text.Add("  DLL Name:       " + library_name);
  code_text.Add("  Unit Name:      " + unit_name);
  code_text.Add("  Code generated: " + settings.date_stamp);
  code_text.Add(" " + std::string(65, '#') + "}");
  code_text.Add("");
}

void WriteFrame(const std::string& unit_name, const CreationUnitState& state, bool library_mode, LineSink& lines) {
  lines.Add("unit " + unit_name + ";");
  lines.Add("");
  lines.Add("interface");
  lines.Add("");
  lines.Add("uses sysUtils, BDE, DB, DBTables;");
  lines.Add("");
  if (state.NeedAddRI) lines.Add("procedure AddRI(Master, Detail: TTable; vRINT: pRINTDesc);");
  if (state.NeedAddVC) lines.Add("procedure AddVC(Detail: TTable; vChk: pVChkDesc; NumVChks : word);");
  lines.Add(library_mode ? "procedure CreateTableStructs(const DstAliasOrDir : PChar); StdCall;"
                               : "procedure CreateTableStructs(const DstAliasOrDir : PChar);");
  lines.Add(state.ProcedureNameList);
  lines.Add("");
  lines.Add("var");
  AppendIndented(lines, {"DataBase1 : TDatabase;", "Detail : tTable;", "Master : tTable;"});
  lines.Add("");
  lines.Add("implementation");
  lines.Add("");
  lines.Add("procedure CreateTableStructs(const DstAliasOrDir : PChar);");
  lines.Add("begin");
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
  lines.Add("");
  AppendIndented(lines, {"BuildTables(DstAliasOrDir);"});
  if (state.NeedAddRI || state.NeedAddVC) {
    // The first entry is BuildTables, called above.
    for (std::size_t entry = 1; entry < state.ProcedureNameList.size(); ++entry) {
      lines.Add(CallLine(state.ProcedureNameList[entry]));
    }
    lines.Add("");
    AppendIndented(lines, {"// end create procedures"});
  }
  lines.Add("");
  AppendIndented(lines, {"DataBase1.free;", "Detail.free;", "Master.Free;"});
  lines.Add("end;");
  lines.Add("");
}

}  // namespace

CreationUnit::CreationUnit() { DeclareProcedure(m_state, "BuildTables(AliasOrDir: string)"); }

void CreationUnit::LeaveOutUnread(const engine::DatabaseSnapshot& snapshot) {
  for (const auto& table : snapshot.tables) {
    if (table.error) m_state.LeftOutTables.insert(LowerAscii(ExtractFileName(table.name)));
  }
}

void CreationUnit::AddTable(const engine::TableSnapshot& table, LineStore& procedure_text) {
  if (table.error) return;
  GenerateRiProcedure(table, m_state);
  GenerateVcProcedure(table, m_state, kDriverType);
  // The procedures wait in the store: the frame in front of them needs every table's names.
  procedure_text.Add(m_state.ProcedureTextList);
  m_state.ProcedureTextList.clear();
}

void CreationUnit::Write(LineSink& code_text, const LineSource& build_tables_text, const LineSource& procedure_text,
                         const CreationUnitSettings& settings, LineList& library_project_text) const {
  const std::string library_name = ExtractBaseName(settings.dll_name);
  const std::string unit_name = ExtractBaseName(settings.proc_name);
  if (settings.library_mode) GenerateLibraryProject(library_name, unit_name, library_project_text);
  WriteHeader(library_name, unit_name, settings, code_text);
  WriteFrame(unit_name, m_state, settings.library_mode, code_text);
  code_text.Add("");
  build_tables_text.CopyTo(code_text);
  code_text.Add("");
  procedure_text.CopyTo(code_text);
  code_text.Add("");
  LineList templates;
  if (m_state.NeedAddRI) WriteAddRiTemplate(templates);
  if (m_state.NeedAddVC) WriteAddVcTemplate(templates);
  code_text.Add(templates);
  code_text.Add("");
  code_text.Add("end.");
  code_text.Add("");
}

void GenerateCreationUnit(const engine::DatabaseSnapshot& snapshot, LineSink& code_text,
                          const LineSource& build_tables_text, LineStore& procedure_text,
                          const CreationUnitSettings& settings, LineList& library_project_text) {
  CreationUnit unit;
  unit.LeaveOutUnread(snapshot);
  for (const auto& table : snapshot.tables) unit.AddTable(table, procedure_text);
  unit.Write(code_text, build_tables_text, procedure_text, settings, library_project_text);
}

void GenerateCreationUnit(const engine::DatabaseSnapshot& snapshot, LineList& code_text,
                          const LineList& build_tables_text, const CreationUnitSettings& settings,
                          LineList& library_project_text) {
  LineListSink code(code_text);
  LineListStore procedures;
  GenerateCreationUnit(snapshot, code, LineListSource(build_tables_text), procedures, settings, library_project_text);
}

}  // namespace orvinel::pascalgen
