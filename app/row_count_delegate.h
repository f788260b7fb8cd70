#pragma once

#include <QStyledItemDelegate>
#include <cstdint>
#include <functional>
#include <optional>

namespace orvinel::app {

// Draws a list item as usual, with its table's row count at the right in the disabled text
// colour. The count comes from `row_count` when the item is drawn (none: nothing drawn).
class RowCountDelegate final : public QStyledItemDelegate {
 public:
  using RowCount = std::function<std::optional<std::uint64_t>(const QString& table)>;
  RowCountDelegate(RowCount row_count, QObject* parent);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // "21 rows", as drawn.
  static QString CountText(std::uint64_t rows);

 private:
  RowCount m_row_count;
};

}  // namespace orvinel::app
