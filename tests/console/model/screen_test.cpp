/*
 * Checks the console's character screen through its public calls: a test prints, moves or clears,
 * then reads back cells, whole rows, the print position or the record of changes. The fixture
 * clears the screen first, so each test starts from blank cells in known colours with the position
 * at row 1, column 1. Printing moves the position on, and a line end on row 24 scrolls rows 1 to
 * 24 while row 25 stays put.
 */
#include "console/model/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "support/console/screen_printing.h"

namespace tarnovik {
namespace {

class ScreenTest : public ::testing::Test {
 protected:
  ScreenTest() {
    // Set before the clear, which fills the cells with the colours then in force. An attribute is
    // background times 16 plus foreground, so 10 on 4 gives 0x4A.
    screen.SetColours(10, 4);
    screen.Clear();
  }
  Screen screen;
};

TEST_F(ScreenTest, ClearBlanksEveryCellInTheCurrentColoursAndHomes) {
  screen.Print("abc", true);
  screen.SetColours(10, 4);
  screen.Clear();
  for (int row = 1; row <= Screen::kRows; ++row)
    for (int column = 1; column <= Screen::kColumns; ++column)
      ASSERT_EQ(screen.At(row, column), (Cell{' ', 0x4A})) << row << "," << column;
  EXPECT_EQ(screen.Position(), (ScreenPosition{1, 1}));
}

TEST_F(ScreenTest, PrintPlacesCharactersAndLineEndGoesToTheNextRow) {
  screen.Print("ab", false);
  screen.Print("cd", true);
  screen.Print("e", false);
  EXPECT_EQ(screen.RowText(1), Padded("abcd"));
  EXPECT_EQ(screen.RowText(2), Padded("e"));
  EXPECT_EQ(screen.Position(), (ScreenPosition{2, 2}));
}

TEST_F(ScreenTest, MoveToRowKeepsTheColumnAndNeverReachesRow25) {
  screen.Print("abc", false);
  screen.MoveToRow(7);
  EXPECT_EQ(screen.Position(), (ScreenPosition{7, 4}));
  screen.MoveToRow(25);
  EXPECT_EQ(screen.Position().row, 24);
}

TEST_F(ScreenTest, LineEndOnRow24ScrollsRowsOneTo24AndLeavesRow25Alone) {
  screen.MoveToRow(1);
  screen.Print("top", true);
  screen.Print("second", true);
  screen.MoveToRow(24);
  screen.Print("bottom", true);
  // "second" stood on row 2 and moves to row 1, "bottom" goes from row 24 to row 23, and "top" is
  // gone.
  EXPECT_EQ(screen.RowText(1), Padded("second"));
  EXPECT_EQ(screen.RowText(23), Padded("bottom"));
  EXPECT_EQ(screen.RowText(24), Padded(""));
  EXPECT_EQ(screen.At(24, 1).attribute, 0x4A);
  EXPECT_EQ(screen.RowText(25), Padded(""));
  EXPECT_EQ(screen.Position(), (ScreenPosition{24, 1}));
}

TEST_F(ScreenTest, ScrollTakesTheCurrentColoursForTheNewRow) {
  screen.SetColours(1, 2);
  screen.MoveToRow(24);
  // An empty text with a line end scrolls without writing a character. The row that comes in gets
  // 2 * 16 + 1 = 0x21.
  screen.Print({}, true);
  EXPECT_EQ(screen.At(24, 80).attribute, 0x21);
  EXPECT_EQ(screen.At(25, 80).attribute, 0x4A);
}

TEST_F(ScreenTest, TextLongerThanTheRestOfTheRowStartsOnANewRow) {
  screen.Print(std::string(70, 'a'), false);
  screen.Print("0123456789A", false);  // 11 characters, 10 columns left
  EXPECT_EQ(screen.RowText(1), Padded(std::string(70, 'a')));
  EXPECT_EQ(screen.RowText(2), Padded("0123456789A"));
}

TEST_F(ScreenTest, TextThatFitsTheRestOfTheRowStaysOnIt) {
  screen.Print(std::string(70, 'a'), false);
  screen.Print("0123456789", false);
  EXPECT_EQ(screen.RowText(1), std::string(70, 'a') + "0123456789");
  // Column 81 is a valid resting place: a full row does not wrap until another character or a line
  // end comes.
  EXPECT_EQ(screen.Position(), (ScreenPosition{1, 81}));
}

TEST_F(ScreenTest, EightyCharactersAndALineEndLeaveNoEmptyRow) {
  // The line end leaves from column 81 of row 1 and goes to row 2. Had the 80th character already
  // wrapped, "next" would land on row 3.
  screen.Print(std::string(80, 'x'), true);
  screen.Print("next", false);
  EXPECT_EQ(screen.RowText(2), Padded("next"));
}

TEST_F(ScreenTest, CharacterPastTheEndOfTheRowContinuesOnTheNextRow) {
  screen.Print(std::string(80, 'x'), false);
  screen.PutCharacter('y');
  EXPECT_EQ(screen.RowText(2), Padded("y"));
  EXPECT_EQ(screen.Position(), (ScreenPosition{2, 2}));
}

TEST_F(ScreenTest, LongTextFromColumnOneWrapsRowByRow) {
  screen.Print(std::string(170, 'z'), true);
  EXPECT_EQ(screen.RowText(1), std::string(80, 'z'));
  EXPECT_EQ(screen.RowText(2), std::string(80, 'z'));
  EXPECT_EQ(screen.RowText(3), Padded(std::string(10, 'z')));
  EXPECT_EQ(screen.Position(), (ScreenPosition{4, 1}));
}

TEST_F(ScreenTest, ChangesFollowRowsAsTheyScroll) {
  // Discards the changes left by the fixture's clear, so that the marks below come from this test
  // alone.
  screen.TakeChanges();
  screen.MoveToRow(10);
  screen.Print("x", false);
  screen.MoveToRow(24);
  screen.Print({}, true);
  screen.Print({}, true);
  const ScreenChanges changes = screen.TakeChanges();
  // Bit n stands for row n + 1, and marks move up with their rows: the "x" on row 10 marks bit 9,
  // which two scrolls take to bit 7.
  EXPECT_EQ(changes.scrolled, 2);
  EXPECT_TRUE(changes.rows.test(7));   // row 10 is now row 8
  EXPECT_FALSE(changes.rows.test(9));  // row 10 holds what was row 12
  EXPECT_TRUE(changes.rows.test(23));  // row 24 came in blank
  EXPECT_FALSE(changes.rows.test(24));
  EXPECT_FALSE(screen.TakeChanges().Any());
}

}  // namespace
}  // namespace tarnovik
