/*
 * Paints a row count over the right end of a normally drawn list item, and widens the item's size
 * hint to make room for it. The item's display text is the lookup key, and the callback runs again
 * on repaints.
 */
#include "app/row_count_delegate.h"

#include <QApplication>
#include <QPainter>

namespace orvinel::app {

RowCountDelegate::RowCountDelegate(RowCount row_count, QObject* parent)
    : QStyledItemDelegate(parent), m_row_count(std::move(row_count)) {}

QString RowCountDelegate::CountText(std::uint64_t rows) {
  return QString("%1 %2").arg(rows).arg(rows == 1 ? "row" : "rows");
}

void RowCountDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyledItemDelegate::paint(painter, option, index);
  const std::optional<std::uint64_t> rows = m_row_count(index.data().toString());
  if (!rows) return;
  // The view paints its other items with the same painter, so the pen change must be undone.
  painter->save();
  const bool selected = option.state.testFlag(QStyle::State_Selected);
  painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::PlaceholderText));
  painter->drawText(option.rect.adjusted(0, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, CountText(*rows));
  painter->restore();
}

QSize RowCountDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  // Reserves the width of "1000000 rows" plus 8 pixels, so the hint needs no lookup.
  size.rwidth() += option.fontMetrics.horizontalAdvance(CountText(1'000'000)) + 8;
  return size;
}

}  // namespace orvinel::app
