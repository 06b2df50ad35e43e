#include "windows/item_lists.h"

#include <algorithm>

namespace tamsel {

namespace {

constexpr size_t MaxTextLength = 255;

}  // namespace

// Lists belong to their builders; the module itself keeps no state.
void ItemListsInit() {}

ListItem* ListItemAt(const ItemList& list, int16_t n) {
  if (n < 1) return nullptr;
  ListItem* item = list.first;
  for (int16_t i = 1; i < n && item != nullptr; ++i) item = item->next;
  return item;
}

std::string ListItemText(const ItemList& list, int16_t n) {
  const ListItem* item = ListItemAt(list, n);
  if (item == nullptr || item->text == nullptr) return {};
  return item->text->substr(0, MaxTextLength);
}

uint8_t LongestItem(const ItemList& list) {
  // One walk along the list: items past its end have no text and count 0.
  size_t longest = 0;
  const ListItem* item = list.first;
  for (int i = 1; i <= list.count && item != nullptr; ++i, item = item->next) {
    if (item->text != nullptr) longest = std::max(longest, std::min(item->text->size(), MaxTextLength));
  }
  return static_cast<uint8_t>(longest);
}

}  // namespace tamsel
