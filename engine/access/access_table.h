#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/access/access_guard.h"
#include "engine/record_reader.h"
#include "engine/table_structure.h"

namespace orvinel::engine {

// True for a file name ending in .mdb or .accdb (any letter case).
bool IsAccessDatabaseFile(const std::filesystem::path& file);

// Each call opens the file; `probed` is what the caller keeps of the files whose structure a child
// process read without fault (none: the file is probed again).

// The user tables of an Access database, in catalog order: no system tables, no linked tables.
std::vector<std::string> ListAccessTables(const std::filesystem::path& file, access::ProbedFiles* probed = nullptr);

// The linked tables of an Access database as "name: target" texts, in catalog order.
std::vector<std::string> ListLinkedAccessTables(const std::filesystem::path& file,
                                                access::ProbedFiles* probed = nullptr);

// The saved queries of an Access database, in catalog order, each with its Access SQL and, where
// it is a plain select over the database's tables, its portable form.
std::vector<ViewDefinition> ListAccessViews(const std::filesystem::path& file, access::ProbedFiles* probed = nullptr);

// Reads one table's structure: fields, indexes, validity checks from the column properties, and
// the enforced relationships as referential-integrity records. What the file holds but the
// structure cannot (validation rules the checks cannot express, defaults that are expressions,
// indexes without known columns, complex columns) is listed in the structure's notes.
TableStructure ReadAccessTable(const std::filesystem::path& file, const std::string& table_name,
                               access::ProbedFiles* probed = nullptr);

// Opens the records of one table.
std::unique_ptr<RecordReader> OpenAccessRecords(const std::filesystem::path& file, const std::string& table_name,
                                                access::ProbedFiles* probed = nullptr);

}  // namespace orvinel::engine
