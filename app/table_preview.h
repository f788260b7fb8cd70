#pragma once

#include <QTableWidget>
#include <string>

#include "engine/session.h"

namespace orvinel::app {

// Fills the grid with the first `rows` rows of a table of the database, under its field names.
// Rows that cannot be read end the grid with a line saying why, after those read before.
void ShowTablePreview(QTableWidget& grid, engine::Session& session, const std::string& database,
                      const std::string& table_name, int rows);

// Empties the grid, headings included.
void ClearTablePreview(QTableWidget& grid);

}  // namespace orvinel::app
