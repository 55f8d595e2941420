#include "dialogue/entry.h"

#include <algorithm>

#include "failure/report.h"
#include "console/model/run/report.h"
#include "dialogue/digit_count.h"
#include "dialogue/line_editor.h"
#include "dialogue/texts.h"

namespace tarnovik {
namespace {

constexpr int kColumns = Screen::kColumns;
constexpr int kLastScrollRow = Screen::kScrollRows;

// The line on the screen. Its characters follow one another from the start
// position, row after row; scrolling moves the start up.
class EntryDisplay {
 public:
  explicit EntryDisplay(Console& console) : console_(console), start_(console.Position()) {}

  // Shows `line` where it differs from what is shown, then its cursor.
  void Show(const EntryLine& line) {
    const std::size_t common = std::mismatch(shown_.begin(), shown_.end(), line.text.begin(),
                                             line.text.end()).first - shown_.begin();
    const int from = static_cast<int>(common);
    std::string changed = line.text.substr(common);
    if (shown_.size() > line.text.size()) changed.append(shown_.size() - line.text.size(), ' ');
    if (!changed.empty()) {
      console_.MoveTo(PlaceOf(from));
      console_.Echo(changed, false);
      const int expectedRow = After(from + static_cast<int>(changed.size()) - 1).row;
      start_.row -= expectedRow - console_.Position().row;
    }
    shown_ = line.text;
    PlaceCursor(line.cursor);
    console_.SetCursor(line.insert ? CursorShape::HalfBlock : CursorShape::Underline);
  }

  // The print position just behind the last character of the line.
  void MoveBehindText() { console_.MoveTo(PlaceOf(static_cast<int>(shown_.size()))); }

 private:
  // Where the print position must stand for character `index` to be echoed
  // there; past the end of a row (column 81) the echo itself moves on.
  ScreenPosition PlaceOf(int index) const { return index == 0 ? start_ : After(index - 1); }

  // The print position once character `index` has been echoed.
  ScreenPosition After(int index) const {
    // Cells filled, counted from column 1 of the start row, once `index` is
    // placed; the position is the cell after the last, on that cell's row.
    const int filled = start_.column + index;
    return {start_.row + (filled - 1) / kColumns, (filled - 1) % kColumns + 2};
  }

  // The cell under the cursor: at the start of the next row rather than past
  // the end of one, scrolling first when that row is the 25th.
  void PlaceCursor(int index) {
    const int offset = start_.column - 1 + index;
    ScreenPosition cell{start_.row + offset / kColumns, offset % kColumns + 1};
    while (cell.row > kLastScrollRow) {
      console_.MoveTo({kLastScrollRow, kColumns + 1});
      console_.Echo({}, true);
      --start_.row;
      --cell.row;
    }
    console_.MoveTo(cell);
  }

  Console& console_;
  ScreenPosition start_;
  std::string shown_;
};

}  // namespace

Key EntryKeys::Next() {
  if (console_.StdinIsConsole()) return console_.TakeKey();
  for (;;) {
    const std::optional<std::uint8_t> byte = console_.ReadStdinByte();
    if (!byte) ReportFailure(FailureSite::EntryPastEndOfInput);
    const bool lineFeed = *byte == '\n';
    const bool dropped = lineFeed && afterCarriageReturn_;
    afterCarriageReturn_ = *byte == '\r';
    if (dropped) continue;
    if (lineFeed) return Key::Char(KeyChar::kEnter);
    // A zero byte is no character; it is taken as a key without a function.
    if (*byte == 0) return Key::Extended(Scan::kNoKey);
    return Key::Char(*byte);
  }
}

std::string EditLine(Console& console, EntryKeys& keys) {
  EntryLine line;
  EntryDisplay display(console);
  display.Show(line);
  for (;;) {
    const EditStep step = ApplyKey(line, keys.Next());
    if (step.bell) console.Bell();
    if (step.end == EditEnd::Interrupt) {
      display.MoveBehindText();
      if (console.StdinIsConsole()) console.DiscardTypeAhead();
      ReportInterruption(console);
    }
    display.Show(line);
    if (step.end == EditEnd::Enter) {
      console.SetCursor(CursorShape::Hidden);
      return line.text;
    }
  }
}

std::int32_t AskDigitCount(Console& console) {
  EntryKeys keys(console);
  for (;;) {
    console.Print(std::string(PromptText) + "? ", false);
    const std::string line = EditLine(console, keys);
    console.Print({}, true);
    const DigitCountParse parse = ParseDigitCount(line);
    if (parse.outcome == DigitCountParse::Outcome::Value) return parse.value;
    console.Print({}, true);
    if (parse.outcome == DigitCountParse::Outcome::ValueFailure) console.Print(parse.message, true);
    console.Print(kCorrectTheEntry, true);
  }
}

}  // namespace tarnovik
