// The entry line driven by keystrokes, twice over. First ApplyKey alone, its
// invariants checked after every key: at most 255 characters, the cursor
// within the line, a refused placement leaving the line as it was. Then the
// same keys through EditLine on an in-memory console, the whole screen
// compared after every key with what it must show: the line from its start
// position on, wrapped at column 80, scrolled up as far as the line has ever
// reached, everything else as it was, every cell in the program's colours.
// The keys come from the input bytes either through a plain mapping that
// reaches every key directly, or as a terminal sends them, through the key
// decoder.

#include <algorithm>
#include <array>
#include <cstring>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/model/key.h"
#include "console/model/model_console.h"
#include "console/model/screen_renderer.h"
#include "console/model/standard_streams.h"
#include "console/terminal/key_decoder.h"
#include "dialogue/entry.h"
#include "dialogue/line_editor.h"
#include "fuzz/check.h"
#include "support/console/run_scope.h"
#include "support/escaped.h"
#include "support/texts/expected_texts.h"

namespace {

using tarnovik::EditEnd;
using tarnovik::EditStep;
using tarnovik::EntryLine;
using tarnovik::Key;
using tarnovik::MaxEntryLength;
using tarnovik::Screen;
using tarnovik::ScreenPosition;
using tarnovik::fuzz::Check;
using tarnovik::fuzz::Fail;

constexpr std::uint8_t kAttribute = 0x4A;  // light green on red
constexpr char kFill = '#';

// Most bytes are a character as typed; 0xF0 makes the next byte the scan code
// of a key without a character, 0xF1 is Ctrl+Break, 0xF2 makes the next byte
// a character whatever it is.
std::vector<Key> KeysFrom(const std::uint8_t* data, std::size_t size) {
  std::vector<Key> keys;
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t b = data[i];
    if (b == 0xF0 && i + 1 < size) {
      keys.push_back(Key::Extended(data[++i]));
    } else if (b == 0xF1) {
      keys.push_back(Key::Break());
    } else if (b == 0xF2 && i + 1 < size) {
      keys.push_back(Key::Char(data[++i]));
    } else {
      keys.push_back(Key::Char(b));
    }
  }
  return keys;
}

// The bytes as a terminal's, decoded; what the decoder refuses is no key.
std::vector<Key> DecodedKeys(const std::uint8_t* data, std::size_t size) {
  tarnovik::KeyDecoder decoder;
  decoder.Push({reinterpret_cast<const char*>(data), size});
  std::vector<Key> keys;
  for (;;) {
    const tarnovik::DecodeStep step = decoder.Next(true);
    if (step.status == tarnovik::DecodeStep::Status::Empty) return keys;
    if (step.status == tarnovik::DecodeStep::Status::Key) keys.push_back(step.key);
  }
}

bool Places(const Key& key, const EntryLine& before) {
  if (key.kind == Key::Kind::Char) return key.code >= 0x20 || key.code == tarnovik::KeyChar::kTab;
  return key.kind == Key::Kind::Extended && key.code == tarnovik::Scan::kRight &&
         before.cursor == static_cast<int>(before.text.size());
}

void CheckShape(const EntryLine& line) {
  Check(line.text.size() <= static_cast<std::size_t>(MaxEntryLength), "line longer than 255");
  Check(line.cursor >= 0 && line.cursor <= static_cast<int>(line.text.size()), "cursor outside the line");
}

// One key through ApplyKey, checked.
TARNOVIK_NOT_COVERED EditStep ApplyChecked(EntryLine& line, const Key& key) {
  const EntryLine before = line;
  const EditStep step = ApplyKey(line, key);
  CheckShape(line);
  const bool placing = Places(key, before);
  if (placing && step.bell) {
    Check(line.text == before.text && line.cursor == before.cursor, "refused placement changed the line");
    if (key.kind == Key::Kind::Char) Check(line.insert == before.insert, "refused placement changed the mode");
  } else if (placing) {
    Check(line.cursor > before.cursor, "placement did not move the cursor");
    if (key.kind == Key::Kind::Char && key.code != tarnovik::KeyChar::kTab) {
      Check(line.cursor == before.cursor + 1, "a character moved the cursor by more than one");
      Check(static_cast<std::uint8_t>(line.text[static_cast<std::size_t>(before.cursor)]) == key.code,
            "the character is not where the cursor was");
      const std::size_t grown = before.insert ? before.text.size() + 1
                                : std::max(before.text.size(), static_cast<std::size_t>(before.cursor) + 1);
      Check(line.text.size() == grown, "a character grew the line wrongly");
    } else {
      for (int i = before.cursor; i < line.cursor; ++i)
        Check(line.text[static_cast<std::size_t>(i)] == ' ', "a tab or right arrow placed something but blanks");
      if (key.kind == Key::Kind::Char) Check(line.cursor % 8 == 0, "a tab stopped off a multiple of 8");
    }
  } else {
    Check(line.text.size() <= before.text.size(), "a key that places nothing grew the line");
  }
  if (step.end != EditEnd::None) Check(line.text == before.text, "Enter or a break key changed the line");
  return step;
}

// ---- the screen that EditLine must leave, kept by hand ----

struct ExpectedScreen {
  std::array<tarnovik::Cell, Screen::kRows * Screen::kColumns> cells;

  TARNOVIK_NOT_COVERED ExpectedScreen() {
    cells.fill({static_cast<std::uint8_t>(kFill), kAttribute});
    for (int c = 1; c <= Screen::kColumns; ++c) At(Screen::kRows, c).character = ' ';
  }
  TARNOVIK_NOT_COVERED tarnovik::Cell& At(int row, int column) {
    return cells[static_cast<std::size_t>((row - 1) * Screen::kColumns + column - 1)];
  }
  TARNOVIK_NOT_COVERED void ScrollUp() {
    std::copy(cells.begin() + Screen::kColumns, cells.begin() + Screen::kScrollRows * Screen::kColumns,
              cells.begin());
    for (int c = 1; c <= Screen::kColumns; ++c) At(Screen::kScrollRows, c) = {' ', kAttribute};
  }
};

// Where character `index` of a line that starts at `start` goes.
TARNOVIK_NOT_COVERED ScreenPosition CellOf(ScreenPosition start, int index) {
  const int offset = start.column - 1 + index;
  return {start.row + offset / Screen::kColumns, offset % Screen::kColumns + 1};
}

class LineOnScreen {
 public:
  explicit LineOnScreen(ScreenPosition start) : start_(start) {}

  // The line as EditLine shows it once it has taken the keys so far.
  TARNOVIK_NOT_COVERED void Show(ExpectedScreen& screen, const EntryLine& line) {
    const int length = static_cast<int>(line.text.size());
    const int reach = std::max(length - 1, line.cursor);
    while (CellOf(start_, reach).row > Screen::kScrollRows) {
      screen.ScrollUp();
      --start_.row;
    }
    longest_ = std::max(longest_, length);
    for (int i = 0; i < longest_; ++i) {
      const ScreenPosition cell = CellOf(start_, i);
      if (cell.row >= 1)
        screen.At(cell.row, cell.column).character =
            static_cast<std::uint8_t>(i < length ? line.text[static_cast<std::size_t>(i)] : ' ');
    }
  }

  ScreenPosition CursorCell(int cursor) const { return CellOf(start_, cursor); }

  // The print position just behind the last character of the line.
  ScreenPosition Behind(int length) const {
    if (length == 0) return start_;
    const ScreenPosition last = CellOf(start_, length - 1);
    return {last.row, last.column + 1};
  }

 private:
  ScreenPosition start_;
  int longest_ = 0;
};

class NoStreams final : public tarnovik::StandardStreams {
 public:
  bool StdinIsConsole() const override { return true; }
  bool StdoutIsConsole() const override { return false; }  // the report goes here, not on the screen
  std::optional<std::uint8_t> ReadStdinByte() override { return std::nullopt; }
  void WriteStdout(std::string_view bytes) override { written += bytes; }
  std::string written;
};

// Hands out the keys one by one and, each time EditLine asks for the next,
// compares the screen with what it must show by then.
class CheckingKeys final : public tarnovik::KeySource {
 public:
  CheckingKeys(std::vector<Key> keys, ExpectedScreen& expected) : keys_(std::move(keys)), expected_(expected) {}

  void Watch(const tarnovik::ModelConsole* console) { console_ = console; }
  void StartLine(ScreenPosition start) {
    line_ = EntryLine{};
    onScreen_.emplace(start);
  }
  bool Done() const { return next_ >= keys_.size(); }
  const EntryLine& Line() const { return line_; }
  LineOnScreen& OnScreen() { return *onScreen_; }

  TARNOVIK_NOT_COVERED std::optional<Key> Take() override {
    CompareScreen();
    if (next_ >= keys_.size()) return std::nullopt;
    const Key key = keys_[next_++];
    ApplyKey(line_, key);
    return key;
  }
  void DiscardTypeAhead() override { next_ = keys_.size(); }

  TARNOVIK_NOT_COVERED void CompareScreen() {
    onScreen_->Show(expected_, line_);
    const Screen& screen = console_->screen();
    // The model's cells lie in one array, row after row, as the expected
    // ones do: one comparison of the whole screen per key keeps the fuzzer fast.
    if (std::memcmp(&screen.At(1, 1), expected_.cells.data(), sizeof expected_.cells) != 0) {
      for (int r = 1; r <= Screen::kRows; ++r)
        for (int c = 1; c <= Screen::kColumns; ++c)
          if (!(screen.At(r, c) == expected_.At(r, c)))
            Fail("screen differs at row " + std::to_string(r) + " column " + std::to_string(c) + ": shows \"" +
                 tarnovik::testing::Escaped(screen.RowText(r)) + "\"");
    }
    const ScreenPosition cursor = onScreen_->CursorCell(line_.cursor);
    Check(screen.Position() == cursor, "the print position is not at the cursor");
    Check(screen.Cursor() == (line_.insert ? tarnovik::CursorShape::HalfBlock : tarnovik::CursorShape::Underline),
          "cursor shape does not show the mode");
  }

 private:
  std::vector<Key> keys_;
  std::size_t next_ = 0;
  ExpectedScreen& expected_;
  const tarnovik::ModelConsole* console_ = nullptr;
  EntryLine line_;
  std::optional<LineOnScreen> onScreen_;
};

void RunEditLine(std::vector<Key> keys, ScreenPosition start) {
  ExpectedScreen expected;
  auto source = std::make_unique<CheckingKeys>(std::move(keys), expected);
  CheckingKeys& checking = *source;
  tarnovik::ConsoleParts parts;
  parts.keys = std::move(source);
  parts.renderer = std::make_unique<tarnovik::NullRenderer>();
  auto ownStreams = std::make_unique<NoStreams>();
  NoStreams& streams = *ownStreams;
  parts.streams = std::move(ownStreams);
  parts.clock = [] { return tarnovik::ClockReading{12, 0, 0, 0}; };
  tarnovik::ModelConsole console(std::move(parts));
  checking.Watch(&console);
  const tarnovik::testing::RunScope run(console);

  console.SetColours(10, 4);
  console.Clear();
  console.Echo(std::string(Screen::kScrollRows * Screen::kColumns, kFill), false);
  console.MoveTo(start);
  tarnovik::EntryKeys entryKeys(console);
  try {
    while (!checking.Done()) {
      checking.StartLine(console.Position());
      const std::string text = tarnovik::EditLine(console, entryKeys);
      Check(text == checking.Line().text, "EditLine returned another line than was typed");
      Check(console.screen().Cursor() == tarnovik::CursorShape::Hidden, "cursor still shown after Enter");
      // The next attempt starts on the row below, as the entry does; a line
      // end on row 24 scrolls.
      if (console.screen().Position().row == Screen::kScrollRows) expected.ScrollUp();
      console.Echo({}, true);
    }
  } catch (const tarnovik::testing::RunEnded&) {
    // The keys end with Enter, so only a break key ends the run here; the interruption stands behind the text.
    const ScreenPosition behind = checking.OnScreen().Behind(static_cast<int>(checking.Line().text.size()));
    Check(console.screen().Position() == behind, "the interruption is not written behind the text");
    Check(streams.written.find(tarnovik::testing::expected::interrupted) != std::string::npos, "no interruption report");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tarnovik::fuzz::SetCurrentInput(data, size);
  if (size < 2) return 0;
  // The first byte: its top bit chooses the decoder, the rest the start row.
  const ScreenPosition start{(data[0] & 0x7F) % Screen::kScrollRows + 1, data[1] % (Screen::kColumns + 1) + 1};
  std::vector<Key> keys = (data[0] & 0x80) ? DecodedKeys(data + 2, size - 2) : KeysFrom(data + 2, size - 2);

  EntryLine line;
  for (const Key& key : keys) {
    if (ApplyChecked(line, key).end != EditEnd::None) line = EntryLine{};
  }

  keys.push_back(Key::Char(tarnovik::KeyChar::kEnter));
  RunEditLine(std::move(keys), start);
  return 0;
}
