#include "app/table_preview.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "app/error_sentence.h"
#include "engine/dbi_errors.h"
#include "engine/record_reader.h"

namespace orvinel::app {
namespace {

// A value as the grid shows it: the row form's text, a long value by its length.
QString PreviewText(const engine::FieldValue& value) {
  switch (value.kind) {
    case engine::FieldValue::Kind::null: return {};
    case engine::FieldValue::Kind::bytes: return QString("(%1 bytes)").arg(value.text.size());
    case engine::FieldValue::Kind::text: return QString::fromStdString(value.text);
    default: return QString::fromStdString(engine::CanonicalValue(value));
  }
}

void ShowFailure(QTableWidget& grid, const engine::EDBEngineError& error) {
  const int row = grid.rowCount();
  grid.setColumnCount(std::max(1, grid.columnCount()));
  grid.insertRow(row);
  grid.setSpan(row, 0, 1, grid.columnCount());
  grid.setItem(row, 0, new QTableWidgetItem(PlainSentence(error)));
}

}  // namespace

void ClearTablePreview(QTableWidget& grid) {
  grid.clear();
  grid.setRowCount(0);
  grid.setColumnCount(0);
}

void ShowTablePreview(QTableWidget& grid, engine::Session& session, const std::string& database,
                      const std::string& table_name, int rows) {
  std::unique_ptr<engine::RecordReader> records;
  try {
    records = engine::OpenRecordReader(*session.OpenDatabase(database), table_name, engine::ttDefault);
  } catch (const engine::EDBEngineError& error) {
    return ShowFailure(grid, error);
  }
  QStringList headings;
  for (const auto& field : records->Fields()) headings << QString::fromStdString(field.Name);
  grid.setColumnCount(static_cast<int>(headings.size()));
  grid.setHorizontalHeaderLabels(headings);
  std::vector<engine::FieldValue> values;
  try {
    while (grid.rowCount() < rows && records->Next()) {
      records->ReadValues(values);
      const int row = grid.rowCount();
      grid.insertRow(row);
      for (std::size_t column = 0; column < values.size(); ++column) {
        grid.setItem(row, static_cast<int>(column), new QTableWidgetItem(PreviewText(values[column])));
      }
    }
  } catch (const engine::EDBEngineError& error) {
    ShowFailure(grid, error);
  }
  grid.resizeColumnsToContents();
}

}  // namespace orvinel::app
