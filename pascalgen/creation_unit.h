#pragma once

#include <string>

#include "common/line_list.h"
#include "common/line_sink.h"
#include "common/tables_list.h"
#include "engine/table.h"
#include "pascalgen/creation_unit_state.h"

namespace orvinel::pascalgen {

// What the window supplies besides the tables: the texts of the library and unit name boxes,
// whether library mode is on, and the date stamp of the header.
struct CreationUnitSettings {
  std::string dll_name;
  std::string proc_name;
  bool library_mode = false;
  std::string date_stamp;
};

// The creation unit table by table, for a caller that reads each table once for several texts:
// AddTable for each table (`detail` named, database and table; opened here and closed again),
// then Write, with the same texts GenerateCreationUnit takes.
class CreationUnit {
 public:
  CreationUnit();
  void AddTable(engine::TTable& detail, LineStore& procedure_text);
  void Write(LineSink& code_text, const LineSource& build_tables_text, const LineSource& procedure_text,
             const CreationUnitSettings& settings, LineList& library_project_text) const;

 private:
  CreationUnitState m_state;
};

// Appends to the code text the whole creation unit for the selected tables of the source
// database (an alias or a directory): the header block, frame, BuildTables text, per-table
// constraint and check procedures, and the AddRI/AddVC helpers they need. `detail` is
// pointed at the source and opened on each table in turn; it is left closed. In library mode the
// library project text is replaced too. Engine errors pass to the caller before any line of the
// code text or the project text is written.
//
// The unit goes to `code_text` line by line once every table is read; each table's procedures
// wait in `procedure_text` until then.
void GenerateCreationUnit(const std::string& source_database, const TablesList& tables, LineSink& code_text,
                          const LineSource& build_tables_text, LineStore& procedure_text, engine::TTable& detail,
                          const CreationUnitSettings& settings, LineList& library_project_text);
void GenerateCreationUnit(const std::string& source_database, const TablesList& tables, LineList& code_text,
                          const LineList& build_tables_text, engine::TTable& detail,
                          const CreationUnitSettings& settings, LineList& library_project_text);

}  // namespace orvinel::pascalgen
