#pragma once

#include <memory>

#include "engine/database_snapshot.h"
#include "engine/record_reader.h"
#include "engine/session.h"

namespace orvinel::engine {

// Opens the rows of a snapshot's table as its `rows` say: the source table it is listed by, or
// the tables of its FROM list one after the other (record numbers running on from one to the
// next), with the fields the snapshot keeps, in its order, their text trimmed, blank text made
// NULL or empty and text treated as a number made one, as the settings ask. A table that the
// settings leave as it is gets the source's own reader.
std::unique_ptr<RecordReader> OpenTableRows(const DbiDatabase& database, const TableSnapshot& table);

}  // namespace orvinel::engine
