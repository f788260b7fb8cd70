#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/dbi.h"
#include "engine/field_types.h"
#include "engine/session.h"

namespace orvinel::engine {

class TTable;

// The field definitions of a table object, read from the engine by Update.
class TFieldDefs {
 public:
  explicit TFieldDefs(TTable& table) : m_table(table) {}
  void Update();
  void Clear() { m_items.clear(); }
  int Count() const { return static_cast<int>(m_items.size()); }
  const TFieldDef& operator[](int index) const { return m_items.at(static_cast<std::size_t>(index)); }
  auto begin() const { return m_items.begin(); }
  auto end() const { return m_items.end(); }

 private:
  TTable& m_table;
  std::vector<TFieldDef> m_items;
};

// The index definitions of a table object, read from the engine by Update.
class TIndexDefs {
 public:
  explicit TIndexDefs(TTable& table) : m_table(table) {}
  void Update();
  void Clear() { m_items.clear(); }
  int Count() const { return static_cast<int>(m_items.size()); }
  const TIndexDef& operator[](int index) const { return m_items.at(static_cast<std::size_t>(index)); }
  auto begin() const { return m_items.begin(); }
  auto end() const { return m_items.end(); }

 private:
  TTable& m_table;
  std::vector<TIndexDef> m_items;
};

struct TField {
  std::string FieldName;
};

// The fields of an open table; Fields[n - 1] is engine field number n.
class TFields {
 public:
  explicit TFields(TTable& table) : m_table(table) {}
  int Count() const { return static_cast<int>(m_items.size()); }
  // Raises EDBEngineError for an index outside the open table's fields.
  const TField& operator[](int index) const;

 private:
  friend class TTable;
  TTable& m_table;
  std::vector<TField> m_items;
};

// A table object: names a table by database (alias or directory) and table name, and reads its
// structure through the engine. Opening never changes the table's files.
class TTable {
 public:
  explicit TTable(Session& session);
  ~TTable();
  TTable(const TTable&) = delete;
  TTable& operator=(const TTable&) = delete;

  std::string DatabaseName;
  std::string TableName;
  TTableType TableType = ttDefault;

  TFieldDefs FieldDefs{*this};
  TIndexDefs IndexDefs{*this};
  TFields Fields{*this};

  void Open();
  void Close();
  bool Active() const { return m_cursor != nullptr; }
  // The open table's cursor and its database; null while closed.
  hDBICur Handle() const { return m_cursor.get(); }
  hDBIDb DBHandle() const { return m_database.get(); }

  // The table's file as the engine resolves the current names (for messages).
  std::string TablePath();
  // What the driver could not put into the structure values (a rule kept as text, an index
  // without known columns ...), one sentence each; empty for most tables.
  std::vector<std::string> Notes();
  // The one code page of the table's text and what named it; code page 0 where the format keeps
  // its text in Unicode (Access).
  TextCodePage CodePage();
  // What the source says the table holds, and each field in field order (Access descriptions,
  // Visual FoxPro comments); empty texts when it says nothing.
  std::string Description();
  std::vector<std::string> FieldDescriptions();
  // The tables the database only links to, as "name: target" (Access databases); else empty.
  std::vector<std::string> LinkedTables();

 private:
  friend class TFieldDefs;
  friend class TIndexDefs;
  // The structure: the one the open table read, or the session's current operation's.
  std::shared_ptr<const TableStructure> Structure();

  Session& m_session;
  std::unique_ptr<DbiCursor> m_cursor;
  std::shared_ptr<const DbiDatabase> m_database;  // held while open
  std::shared_ptr<const TableStructure> m_structure;  // read at Open
};

// Opens a table object and closes it however the scope ends.
class OpenedTable {
 public:
  explicit OpenedTable(TTable& table) : m_table(table) { m_table.Open(); }
  ~OpenedTable() { m_table.Close(); }
  OpenedTable(const OpenedTable&) = delete;
  OpenedTable& operator=(const OpenedTable&) = delete;

 private:
  TTable& m_table;
};

}  // namespace orvinel::engine
