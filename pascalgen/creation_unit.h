#pragma once

#include <string>

#include "common/line_list.h"
#include "common/line_sink.h"
#include "engine/database_snapshot.h"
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

// The creation unit table by table, for a caller that writes each table's parts of several texts
// in turn: AddTable for each table (a table that could not be read raises its error), then Write,
// with the same texts GenerateCreationUnit takes.
class CreationUnit {
 public:
  CreationUnit();
  // Tells the unit of the snapshot's tables that could not be read, before any table is added.
  void LeaveOutUnread(const engine::DatabaseSnapshot& snapshot);
  // A table that could not be read gets no procedures.
  void AddTable(const engine::TableSnapshot& table, LineStore& procedure_text);
  void Write(LineSink& code_text, const LineSource& build_tables_text, const LineSource& procedure_text,
             const CreationUnitSettings& settings, LineList& library_project_text) const;

 private:
  CreationUnitState m_state;
};

// Appends to the code text the whole creation unit for the snapshot's tables: the header block,
// frame, BuildTables text, per-table constraint and check procedures, and the AddRI/AddVC helpers
// they need. In library mode the library project text is replaced too. A table that could not be
// read is left out, and the constraints that point to it become comments.
//
// The unit goes to `code_text` line by line once every table is done; each table's procedures
// wait in `procedure_text` until then.
void GenerateCreationUnit(const engine::DatabaseSnapshot& snapshot, LineSink& code_text,
                          const LineSource& build_tables_text, LineStore& procedure_text,
                          const CreationUnitSettings& settings, LineList& library_project_text);
void GenerateCreationUnit(const engine::DatabaseSnapshot& snapshot, LineList& code_text,
                          const LineList& build_tables_text, const CreationUnitSettings& settings,
                          LineList& library_project_text);

}  // namespace orvinel::pascalgen
