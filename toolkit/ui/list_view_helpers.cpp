#include "toolkit/ui/list_view_helpers.h"

#include <QHeaderView>
#include <QTableView>
#include <QTreeView>
#include <QTreeWidget>
#include <cstdarg>
#include <cstdint>

#include "toolkit/ui/format_string.h"

namespace {

QHeaderView* ColumnHeader(QAbstractItemView* view) {
  if (auto* tree = qobject_cast<QTreeView*>(view)) return tree->header();
  if (auto* table = qobject_cast<QTableView*>(view)) return table->horizontalHeader();
  return nullptr;
}

Qt::Alignment AlignmentOf(int format) {
  switch (format & 3) {
    case LVCFMT_RIGHT: return Qt::AlignRight | Qt::AlignVCenter;
    case LVCFMT_CENTER: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

}  // namespace

std::vector<int> ProportionalColumnWidths(std::span<const int> weights, int clientWidth) {
  std::vector<int> widths(weights.size(), 0);
  if (weights.empty()) return widths;
  std::int64_t sum = 0;
  for (int weight : weights) sum += weight;
  const bool equal = sum <= 0;
  if (equal) sum = static_cast<std::int64_t>(weights.size());
  std::int64_t used = 0;
  for (std::size_t i = 0; i + 1 < weights.size(); ++i) {
    const std::int64_t weight = equal ? 1 : weights[i];
    widths[i] = static_cast<int>(weight * clientWidth / sum);
    used += widths[i];
  }
  widths.back() = static_cast<int>(clientWidth - used);
  return widths;
}

void InsertListViewColumns(QAbstractItemView* view, std::span<const ListViewColumn> columns,
                           ColumnWidths columnWidths) {
  if (!view || !view->model() || columns.empty()) return;
  // A new QTreeWidget comes with one column headed "1" where a new list view has none.
  if (auto* tree = qobject_cast<QTreeWidget*>(view);
      tree && tree->columnCount() == 1 && tree->topLevelItemCount() == 0 &&
      tree->headerItem()->text(0) == QLatin1String("1"))
    tree->setColumnCount(0);
  QAbstractItemModel* model = view->model();
  std::vector<int> widths;
  for (const ListViewColumn& column : columns) widths.push_back(column.width);
  if (columnWidths == ColumnWidths::kProportional)
    widths = ProportionalColumnWidths(widths, view->viewport()->width());
  QHeaderView* header = ColumnHeader(view);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const int position = static_cast<int>(i);
    if (!model->insertColumns(position, 1)) return;
    model->setHeaderData(position, Qt::Horizontal,
                         QString::fromStdString(columns[i].text.Resolve()));
    model->setHeaderData(position, Qt::Horizontal,
                         QVariant::fromValue(AlignmentOf(columns[i].format)),
                         Qt::TextAlignmentRole);
    if (header) header->resizeSection(position, widths[i]);
  }
}

int SetListViewItemText(QAbstractItemView* view, int item, int subItem, std::string_view text) {
  if (!view || !view->model() || item < 0 || subItem < 0) return -1;
  QAbstractItemModel* model = view->model();
  const QString value = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  if (subItem == 0) {
    const int row = std::min(item, model->rowCount());
    if (!model->insertRows(row, 1)) return -1;
    model->setData(model->index(row, 0), value);
    return row;
  }
  if (item >= model->rowCount() || subItem >= model->columnCount()) return -1;
  return model->setData(model->index(item, subItem), value) ? item : -1;
}

int SetListViewItemTextF(QAbstractItemView* view, int item, int subItem, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = FormatStringV(format, args);
  va_end(args);
  return SetListViewItemText(view, item, subItem, text);
}
