// The preparation and drawing of a pick menu: numbering, measuring, fitting
// the columns, placing the box, and drawing the box, headings and items.
// RunMenu uses these on its own copy of the caller's record.
#pragma once

#include <cstdint>
#include <string>

#include "menus/menus.h"

namespace tamsel {

// A menu ready to draw: the run's copy of the record with its labels,
// fallbacks and cut or padded items, and the working values of the layout.
struct PreparedMenu {
  MenuRecord menu;
  int itemWidth = 0;  // the width of one item cell
  int headLines = 0;  // rows taken by the headings
  int right = 0;      // right column of the box
  int bottom = 0;     // bottom row of the box
};

PreparedMenu PrepareMenu(const MenuRecord& record);

// Item n is an existing item whose text is not empty and does not begin
// with "-".
bool ItemSelectable(const PreparedMenu& prepared, int n);
// The first column and the row of item n's text.
int ItemColumn(const PreparedMenu& prepared, int n);
int ItemRow(const PreparedMenu& prepared, int n);

// The box, the frame, the headings and every item, with the bar on choice.
// With inWindow the box is opened as a popup (closed by the caller).
void DrawMenu(const PreparedMenu& prepared, bool inWindow, int choice);
void DrawItem(const PreparedMenu& prepared, int n, bool highlighted);

// The selectable item drawn on the cell, 0 for none.
int ItemAtCell(const PreparedMenu& prepared, int column, int row);

}  // namespace tamsel
