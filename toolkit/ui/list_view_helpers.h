// Columns and cells of the report lists in dialogs and views (a QTreeWidget, QTableWidget
// or any tree or table view whose model can insert rows and columns).
#pragma once

#include <QAbstractItemView>
#include <span>
#include <string_view>
#include <vector>

#include "toolkit/ui/control_texts.h"

// Column alignment, with the Win32 list-view numbers.
inline constexpr int LVCFMT_LEFT = 0;
inline constexpr int LVCFMT_RIGHT = 1;
inline constexpr int LVCFMT_CENTER = 2;

struct ListViewColumn {
  TextRef text;   // literal, or a string id
  int width = 0;  // pixels; a weight when the columns are proportional
  int format = LVCFMT_LEFT;
};

// What the columns' widths are: pixels, or weights of the client width.
enum class ColumnWidths : bool { kInPixels = false, kProportional = true };
// Inserts the columns in order at positions 0, 1, ... With kProportional, the widths are
// weights: every column but the last gets weight × client width / sum of the weights, the
// last one the rest of the client width.
void InsertListViewColumns(QAbstractItemView* view, std::span<const ListViewColumn> columns,
                           ColumnWidths columnWidths);

// The proportional widths alone. Weights that add up to 0 or less share the width equally.
std::vector<int> ProportionalColumnWidths(std::span<const int> weights, int clientWidth);

// Sub-item 0 inserts a new row with that text at `item` (at the end when `item` is past
// it) and returns its index; a higher sub-item sets the text of that cell and returns
// `item`. -1 when there is no such row or column.
int SetListViewItemText(QAbstractItemView* view, int item, int subItem, std::string_view text);
[[gnu::format(printf, 4, 5)]] int SetListViewItemTextF(QAbstractItemView* view, int item,
                                                       int subItem, const char* format, ...);
