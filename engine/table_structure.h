#pragma once

#include <string>
#include <vector>

#include "engine/dbi_types.h"
#include "engine/field_types.h"

namespace orvinel::engine {

class DirectoryListings;

// What every driver reads with: the settings (an alias may change them) and the session's kept
// directory listings (without them, each lookup lists the directory afresh).
struct DriverOptions {
  bool enable_bcd = true;  // dBASE N and F fields as ftBCD rather than ftFloat
  // The code page of the tables' text when their headers name none or the wrong one (CODEPAGE= on
  // the command line, LANGDRIVER of an alias); 0: as the headers say.
  int code_page = 0;
  bool deleted_records = false;  // dBASE and FoxPro: the records marked deleted are read too
  DirectoryListings* listings = nullptr;
};

// One table's own reading settings, which win over the database's.
struct TableReading {
  std::string table;  // as the listing names it, or without its extension
  int code_page = 0;  // 0: as the database reads it
  bool deleted_records = false;
};

// The one code page a table's text is read in (field names, character fields and memos alike),
// and what named it, for the documentation.
struct TextCodePage {
  int code_page = 0;
  std::string source;  // "the setting", "the language driver byte 0x57", "T.cpg", "the default" ...
};

// A piece of a saved query written for any server: SQL as it stands, a name for the server to
// quote its own way, or a text literal.
struct SqlPiece {
  enum class Kind { sql, name, text };
  Kind kind = Kind::sql;
  std::string text;
};

// A saved query of a database: an Access query, a Visual FoxPro view.
struct ViewDefinition {
  std::string name;
  std::string sql;  // as the source writes it, on one line
  // When the query is a plain SELECT that any server can run: the tables it reads and the SELECT
  // in pieces. Otherwise no pieces, and `reason` says why.
  std::vector<std::string> tables;
  std::vector<SqlPiece> select;
  std::string reason;
};

// Everything a driver reads from one table's files.
struct TableStructure {
  std::string table_type;  // the driver's name: PARADOX, DBASE, FOXPRO, ASCIIDRV or MSACCESS
  std::vector<TFieldDef> fields;
  std::vector<TIndexDef> indexes;
  std::vector<VCHKDesc> validity_checks;
  std::vector<RINTDesc> constraints;
  std::vector<std::string> warnings;  // what is left out, and why (a missing production index)
  // What the files hold that the values above cannot (a rule kept as text, an index whose
  // columns are unknown ...), one sentence each, for the documentation.
  std::vector<std::string> notes;
  TextCodePage text_code_page;
  // What the source says the table and its fields hold, as their authors wrote it (Access
  // descriptions, Visual FoxPro comments); empty when it says nothing. Field descriptions are in
  // field order and may stop before the last field.
  std::string description;
  std::vector<std::string> field_descriptions;

  // Marks the fields the dataset demands a value of: those whose check requires one that nothing
  // fills in (no default; an autoincrement field fills itself in).
  void ApplyRequiredChecks() {
    for (const VCHKDesc& check : validity_checks) {
      for (TFieldDef& field : fields) {
        if (field.FieldNo == check.iFldNum) {
          field.Required = check.bRequired && !check.bHasDefVal && field.DataType != ftAutoInc;
        }
      }
    }
  }
};

}  // namespace orvinel::engine
