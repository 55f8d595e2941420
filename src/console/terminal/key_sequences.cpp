#include "console/terminal/key_sequences.h"

#include <array>
#include <charconv>

#include "console/model/pc_keys.h"

namespace tarnovik {
namespace {

Key Modified(PcKey key, int modifiers) {
  return PcKeystroke(key, (modifiers & Modifier::kShift) != 0, (modifiers & Modifier::kCtrl) != 0,
                     (modifiers & (Modifier::kAlt | Modifier::kMeta)) != 0);
}

// The keys named by a final letter, for CSI and SS3 alike.
std::optional<PcKey> LetterKey(char final) {
  switch (final) {
    case 'A': return PcKey::Up;
    case 'B': return PcKey::Down;
    case 'C': return PcKey::Right;
    case 'D': return PcKey::Left;
    case 'H': return PcKey::Home;
    case 'F': return PcKey::End;
    case 'P': return PcKey::F1;
    case 'Q': return PcKey::F2;
    case 'R': return PcKey::F3;
    case 'S': return PcKey::F4;
    default: return std::nullopt;
  }
}

// The numbered keys of CSI n ~. Shift+F3 to Shift+F10 come as 25 to 34 from
// urxvt and the Linux console; their Shift+F1 and F2 (23, 24) cannot be told
// from F11 and F12 and are read as those.
struct NumberedKey {
  int number;
  PcKey key;
  int modifiers;
};

constexpr std::array<NumberedKey, 28> kNumberedKeys{{
    {1, PcKey::Home, 0},    {2, PcKey::Insert, 0},   {3, PcKey::Delete, 0},
    {4, PcKey::End, 0},     {5, PcKey::PageUp, 0},   {6, PcKey::PageDown, 0},
    {7, PcKey::Home, 0},    {8, PcKey::End, 0},      {11, PcKey::F1, 0},
    {12, PcKey::F2, 0},     {13, PcKey::F3, 0},      {14, PcKey::F4, 0},
    {15, PcKey::F5, 0},     {17, PcKey::F6, 0},      {18, PcKey::F7, 0},
    {19, PcKey::F8, 0},     {20, PcKey::F9, 0},      {21, PcKey::F10, 0},
    {23, PcKey::F11, 0},    {24, PcKey::F12, 0},     {25, PcKey::F3, Modifier::kShift},
    {26, PcKey::F4, Modifier::kShift}, {28, PcKey::F5, Modifier::kShift},
    {29, PcKey::F6, Modifier::kShift}, {31, PcKey::F7, Modifier::kShift},
    {32, PcKey::F8, Modifier::kShift}, {33, PcKey::F9, Modifier::kShift},
    {34, PcKey::F10, Modifier::kShift},
}};

std::optional<NumberedKey> FindNumbered(int number) {
  for (const NumberedKey& entry : kNumberedKeys)
    if (entry.number == number) return entry;
  return std::nullopt;
}

// Up to two numeric parameters, each 0 to 255 or absent (-1); nothing when
// the parameters are anything else.
struct Parameters {
  int first = -1;
  int second = -1;
};

std::optional<Parameters> ParseParameters(std::string_view params) {
  Parameters result;
  int* slots[2] = {&result.first, &result.second};
  std::size_t index = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = params.find(';', start);
    const std::string_view field = params.substr(start, end == std::string_view::npos ? end : end - start);
    if (index >= 2) return std::nullopt;
    if (!field.empty()) {
      int value = 0;
      const auto [ptr, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
      if (ec != std::errc{} || ptr != field.data() + field.size() || value > 255) return std::nullopt;
      *slots[index] = value;
    }
    ++index;
    if (end == std::string_view::npos) return result;
    start = end + 1;
  }
}

// The modifier parameter: 1 + the modifier bits; absent or 1 is none.
int ModifierBits(int parameter) { return parameter > 1 ? parameter - 1 : 0; }

// st sends these for its editing keys while the keypad is in its normal
// mode, which is the mode this program leaves it in: the VT's own editing
// functions (delete character, insert mode, erase in display and line,
// insert line). Its Ctrl+Del, CSI M, is left out: an X10 mouse report
// begins the same way.
struct EditingFunction {
  std::string_view params;
  char final;
  PcKey key;
  int modifiers;
};

constexpr std::array<EditingFunction, 8> kEditingFunctions{{
    {"", 'P', PcKey::Delete, 0},
    {"2", 'K', PcKey::Delete, Modifier::kShift},
    {"4", 'h', PcKey::Insert, 0},
    {"4", 'l', PcKey::Insert, Modifier::kShift},
    {"", 'L', PcKey::Insert, Modifier::kCtrl},
    {"", 'J', PcKey::End, Modifier::kCtrl},
    {"", 'K', PcKey::End, Modifier::kShift},
    {"2", 'J', PcKey::Home, Modifier::kShift},
}};

// xterm's form for a modified key without a sequence of its own, CSI 27;m;c~,
// which foot sends for Enter, Tab and Esc with Shift or Ctrl: those three as
// the PC gives them. Ctrl+Enter is LF there, which is Enter here too.
std::optional<Key> OtherKey(std::string_view params, char final) {
  constexpr std::string_view kPrefix = "27;";
  if (final != '~' || !params.starts_with(kPrefix)) return std::nullopt;
  const std::optional<Parameters> parameters = ParseParameters(params.substr(kPrefix.size()));
  if (!parameters || parameters->first < 0 || parameters->second < 0) return std::nullopt;
  const int modifiers = ModifierBits(parameters->first);
  const bool ctrl = modifiers & Modifier::kCtrl;
  const bool alt = !ctrl && (modifiers & (Modifier::kAlt | Modifier::kMeta));
  const bool shift = modifiers & Modifier::kShift;
  switch (parameters->second) {
    case KeyChar::kEnter: return alt ? Key::Extended(Scan::kAltEnter) : Key::Char(KeyChar::kEnter);
    case KeyChar::kEsc: return alt ? Key::Extended(Scan::kAltEsc) : Key::Char(KeyChar::kEsc);
    case KeyChar::kTab:
      if (ctrl) return Key::Extended(Scan::kCtrlTab);
      if (alt) return Key::Extended(Scan::kAltTab);
      return shift ? Key::Extended(Scan::kShiftTab) : Key::Char(KeyChar::kTab);
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<Key> CsiKey(std::string_view params, char final) {
  if (const std::optional<Key> key = OtherKey(params, final)) return key;
  for (const EditingFunction& function : kEditingFunctions)
    if (function.params == params && function.final == final) return Modified(function.key, function.modifiers);
  const std::optional<Parameters> parameters = ParseParameters(params);
  if (!parameters) return std::nullopt;
  const int modifiers = ModifierBits(parameters->second);
  if (final == 'Z') return Key::Extended(Scan::kShiftTab);
  if (const std::optional<PcKey> key = LetterKey(final)) {
    // xterm sends CSI 1;m A; a plain key has no first parameter.
    if (parameters->first > 1) return std::nullopt;
    return Modified(*key, modifiers);
  }
  // urxvt's Shift with the cursor keys.
  if (final >= 'a' && final <= 'd' && parameters->first < 0) {
    constexpr PcKey kArrows[] = {PcKey::Up, PcKey::Down, PcKey::Right, PcKey::Left};
    return Modified(kArrows[final - 'a'], Modifier::kShift);
  }
  int suffixModifiers = 0;
  switch (final) {
    case '~': break;
    case '^': suffixModifiers = Modifier::kCtrl; break;
    case '$': suffixModifiers = Modifier::kShift; break;
    case '@': suffixModifiers = Modifier::kCtrl | Modifier::kShift; break;
    default: return std::nullopt;
  }
  const std::optional<NumberedKey> numbered = FindNumbered(parameters->first);
  if (!numbered) return std::nullopt;
  return Modified(numbered->key, numbered->modifiers | suffixModifiers | modifiers);
}

std::optional<Key> Ss3Key(std::string_view params, char final) {
  const std::optional<Parameters> parameters = ParseParameters(params);
  if (!parameters || parameters->second >= 0) return std::nullopt;
  // konsole puts the modifier parameter alone: SS3 5 P.
  const int modifiers = ModifierBits(parameters->first);
  if (const std::optional<PcKey> key = LetterKey(final)) return Modified(*key, modifiers);
  if (!params.empty()) return std::nullopt;
  // urxvt's Ctrl with the cursor keys.
  if (final >= 'a' && final <= 'd') {
    constexpr PcKey kArrows[] = {PcKey::Up, PcKey::Down, PcKey::Right, PcKey::Left};
    return Modified(kArrows[final - 'a'], Modifier::kCtrl);
  }
  // The keypad in application mode sends its own characters.
  if (final == 'M') return Key::Char(KeyChar::kEnter);
  if (final == 'X') return Key::Char('=');
  if (final >= 'j' && final <= 'y') {
    constexpr std::string_view kKeypad = "*+,-./0123456789";
    return Key::Char(static_cast<std::uint8_t>(kKeypad[static_cast<std::size_t>(final - 'j')]));
  }
  return std::nullopt;
}

std::optional<Key> LinuxFunctionKey(char final) {
  if (final < 'A' || final > 'E') return std::nullopt;
  return Key::Extended(static_cast<std::uint8_t>(Scan::kF1 + (final - 'A')));
}

Key AltKey(std::uint8_t printable) {
  // The PC's Alt codes by key: the letters by their row, the digit row,
  // and the punctuation keys of the enhanced keyboard.
  static constexpr std::string_view kRowQ = "qwertyuiop";
  static constexpr std::string_view kRowA = "asdfghjkl";
  static constexpr std::string_view kRowZ = "zxcvbnm";
  static constexpr std::string_view kDigitRow = "1234567890-=";
  static constexpr std::string_view kShiftedDigitRow = "!@#$%^&*()_+";
  struct Punctuation {
    char plain, shifted;
    std::uint8_t scan;
  };
  static constexpr Punctuation kPunctuation[] = {
      {'[', '{', Scan::kAltLeftBracket}, {']', '}', Scan::kAltRightBracket},
      {';', ':', Scan::kAltSemicolon},    {'\'', '"', Scan::kAltApostrophe},
      {'`', '~', Scan::kAltBackquote},    {'\\', '|', Scan::kAltBackslash},
      {',', '<', Scan::kAltComma},        {'.', '>', Scan::kAltPeriod},
      {'/', '?', Scan::kAltSlash},
  };

  char c = static_cast<char>(printable);
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (c == ' ') return Key::Char(' ');
  if (std::size_t at = kRowQ.find(c); at != std::string_view::npos) return Key::Extended(static_cast<std::uint8_t>(Scan::kAltQ + at));
  if (std::size_t at = kRowA.find(c); at != std::string_view::npos) return Key::Extended(static_cast<std::uint8_t>(Scan::kAltA + at));
  if (std::size_t at = kRowZ.find(c); at != std::string_view::npos) return Key::Extended(static_cast<std::uint8_t>(Scan::kAltZ + at));
  if (std::size_t at = kDigitRow.find(c); at != std::string_view::npos)
    return Key::Extended(static_cast<std::uint8_t>(Scan::kAlt1 + at));
  if (std::size_t at = kShiftedDigitRow.find(c); at != std::string_view::npos)
    return Key::Extended(static_cast<std::uint8_t>(Scan::kAlt1 + at));
  for (const Punctuation& p : kPunctuation)
    if (c == p.plain || c == p.shifted) return Key::Extended(p.scan);
  return Key::Extended(Scan::kNoKey);  // unreachable for 0x20 to 0x7E
}

}  // namespace tarnovik
