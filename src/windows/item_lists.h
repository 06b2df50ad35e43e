// Item lists: counted, singly linked lists of texts that a message box can
// show one item per line. Whoever builds a list owns its items and texts.
#pragma once

#include <cstdint>
#include <string>

namespace tamsel {

struct ListItem {
  ListItem* next = nullptr;           // nil for the last item
  uint8_t tag = 0;                    // free for the list's owner
  const std::string* text = nullptr;  // nil for an item without text
};

struct ItemList {
  int16_t count = 0;             // the number of items
  void* owner = nullptr;         // free for the list's owner
  ListItem* first = nullptr;     // nil for an empty list
};

void ItemListsInit();

// Item n counted from 1; nil when n < 1 or the list has fewer items.
ListItem* ListItemAt(const ItemList& list, int16_t n);
// A copy of the text of item n (at most 255 characters); empty when there is
// no such item or it has no text.
std::string ListItemText(const ItemList& list, int16_t n);
// The greatest raw length ("~" marks counted) of items 1 to count; 0 for a
// count of 0 or less.
uint8_t LongestItem(const ItemList& list);

}  // namespace tamsel
