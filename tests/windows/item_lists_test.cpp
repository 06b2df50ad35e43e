/*
 * Tests ListItemAt, ListItemText and LongestItem, which walk an ItemList as a chain from first
 * along next, bounded by count. The BuiltList helper lays the chain out in a vector. Items are
 * numbered from 1, and a number outside the list gives a null item and empty text. LongestItem
 * measures the raw length of each text, tildes included. It stops at count or at the end of the
 * chain, whichever comes first. Texts are cut to 255 characters.
 */
#include "windows/item_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamsel {
namespace {

// Builds a list whose items point at the given texts; a null entry is an
// item without text.
struct BuiltList {
  // items is sized before any address is taken and never resized afterwards, since next and first
  // point into it.
  explicit BuiltList(std::vector<const std::string*> texts) : items(texts.size()) {
    for (size_t i = 0; i < texts.size(); ++i) {
      items[i].text = texts[i];
      if (i + 1 < texts.size()) items[i].next = &items[i + 1];
    }
    list.count = static_cast<int16_t>(texts.size());
    // An empty list keeps count 0 and has no first item.
    list.first = items.empty() ? nullptr : &items[0];
  }
  std::vector<ListItem> items;
  ItemList list;
};

TEST(ItemListsTest, ItemsAreFoundByNumberFromOne) {
  const std::string a = "Alpha", b = "~B~ravo", c = "Charlie";
  BuiltList built({&a, &b, &c});
  struct Case {
    int16_t n;
    const ListItem* item;
    std::string text;
  };
  const Case cases[] = {
      {1, &built.items[0], "Alpha"}, {2, &built.items[1], "~B~ravo"},
      {3, &built.items[2], "Charlie"}, {4, nullptr, ""},
      {0, nullptr, ""},               {-1, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(ListItemAt(built.list, c.n), c.item);
    EXPECT_EQ(ListItemText(built.list, c.n), c.text);
  }
}

TEST(ItemListsTest, LongestItemCountsMarksAndOnlyTheCountedItems) {
  const std::string shortText = "abc", marked = "~A~bcdef", longer = "abcdefghijk";
  BuiltList built({&shortText, &marked, &longer});
  // "abcdefghijk" is 11 long; with count 2 the longest counted text is "~A~bcdef", whose 8
  // characters include its tildes.
  EXPECT_EQ(LongestItem(built.list), 11);
  // Items beyond the count are not measured.
  built.list.count = 2;
  EXPECT_EQ(LongestItem(built.list), 8);
}

TEST(ItemListsTest, EmptyListsAndItemsWithoutTextMeasureZero) {
  BuiltList empty({});
  EXPECT_EQ(ListItemAt(empty.list, 1), nullptr);
  EXPECT_EQ(LongestItem(empty.list), 0);
  // A negative count measures as an empty list.
  empty.list.count = -3;
  EXPECT_EQ(LongestItem(empty.list), 0);

  const std::string text = "xy";
  BuiltList holes({nullptr, &text, nullptr});
  EXPECT_EQ(ListItemAt(holes.list, 1), &holes.items[0]);
  // An item with no text reads as empty and measures 0, yet it is still found by number.
  EXPECT_EQ(ListItemText(holes.list, 1), "");
  EXPECT_EQ(ListItemText(holes.list, 3), "");
  EXPECT_EQ(LongestItem(holes.list), 2);

  // A count larger than the chain stops at the last item.
  holes.list.count = 9;
  EXPECT_EQ(LongestItem(holes.list), 2);
}

TEST(ItemListsTest, TextsAreCutAt255Characters) {
  const std::string longText(300, 'x');
  BuiltList built({&longText});
  // Both the text and its measure stop at 255 of the 300 characters.
  EXPECT_EQ(ListItemText(built.list, 1).size(), 255u);
  EXPECT_EQ(LongestItem(built.list), 255);
}

}  // namespace
}  // namespace tamsel
