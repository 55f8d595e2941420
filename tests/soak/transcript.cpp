/*
 * Works out from the input bytes alone how a run should go, then holds the captured output against
 * that. The prediction feeds the bytes through the dialogue's own line editor and count parser,
 * and records each line not accepted, the count and the way the run ends. The check cuts the
 * output at CR LF and reads it strictly forward: title, attempts, ending, with a listing's digits
 * compared to a stored pi. The first mismatch comes back as text, and nullopt means the transcript
 * fits. A run stopped at its time limit is judged by the tail of its output instead.
 */
#include "soak/transcript.h"

#include <string_view>

#include "console/model/key.h"
#include "console/model/text/cp437.h"
#include "dialogue/digit_count.h"
#include "dialogue/line_editor.h"
#include "support/texts/expected_texts.h"
#include "support/texts/report_line.h"

namespace tarnovik::soak {
namespace {

// The first thousand decimals of pi.
constexpr std::string_view kPi =
    "1415926535897932384626433832795028841971693993751058209749445923078164062862089986280348253421170679821480865132823066470938446095505822317253594081284811174502841027019385211055596446229489549303819644288109756659334461284756482337867831652712019091"
    "4564856692346034861045432664821339360726024914127372458700660631558817488152092096282925409171536436789259036001133053054882046652138414695194151160943305727036575959195309218611738193261179310511854807446237996274956735188575272489122793818301194912"
    "9833673362440656643086021394946395224737190702179860943702770539217176293176752384674818467669405132000568127145263560827785771342757789609173637178721468440901224953430146549585371050792279689258923542019956112129021960864034418159813629774771309960"
    "5187072113499999983729780499510597317328160963185950244594553469083026425223082533446850352619311881710100031378387528865875332083814206171776691473035982534904287554687311595628638823537875937519577818577805321712268066130019278766111959092164201989";

namespace expected = testing::expected;
constexpr std::string_view kPrompt = expected::prompt;
constexpr std::string_view kCorrect = expected::correctTheEntry;
// Used on both sides: PredictRun recognises an overflow failure by this text, and CheckTranscript
// expects it in the output.
constexpr std::string_view kOverflow = expected::overflow;
constexpr std::string_view kTypeMismatch = expected::typeMismatch;

using Problem = std::optional<std::string>;

bool Digit(char c) { return c >= '0' && c <= '9'; }
// Upper case only, so a location printed with a to f is refused.
bool HexDigit(char c) { return Digit(c) || (c >= 'A' && c <= 'F'); }

// Decodes each sequence and checks the result, since well-formed bytes can still spell a forbidden
// code. kLeast, indexed by length, is the smallest code that needs that many bytes: E0 80 80
// decodes to 0, below 0x800, and is refused.
bool ValidUtf8(std::string_view s) {
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  for (std::size_t i = 0; i < s.size();) {
    const auto lead = static_cast<unsigned char>(s[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    // Length 0 marks a byte that cannot lead: a continuation byte, C0, C1, or F5 and up. The
    // second test catches a sequence cut short by the end and keeps the loop below inside s.
    if (length == 0 || i + length > s.size()) return false;
    // The shift leaves the payload bits of the lead: 0x1F, 0x0F or 0x07 for two, three or four
    // bytes. E2 8C 82 gives 2, then 0x8C, then 0x2302.
    char32_t c = length == 1 ? lead : lead & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto b = static_cast<unsigned char>(s[i + k]);
      if ((b & 0xC0) != 0x80) return false;
      c = (c << 6) | (b & 0x3Fu);
    }
    if (c < kLeast[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

// HH:MM:SS; seconds rounded up can make 24:00:00, never more.
bool TimeStamp(std::string_view s) {
  // The size comes first, as the fixed positions read here and below need all eight characters.
  if (s.size() != 8 || s[2] != ':' || s[5] != ':') return false;
  for (std::size_t i : {0, 1, 3, 4, 6, 7})
    if (!Digit(s[i])) return false;
  const int h = (s[0] - '0') * 10 + s[1] - '0';
  const int m = (s[3] - '0') * 10 + s[4] - '0';
  const int sec = (s[6] - '0') * 10 + s[7] - '0';
  return (h < 24 && m < 60 && sec < 60) || s == "24:00:00";
}

// The report line of `message` at any location XXXX:XXXX.
bool IsReportLine(std::string_view s, std::string_view message) {
  // Built with an empty location, the line is just the part before it; nine characters must
  // follow, four digits, a colon and four digits.
  const std::string head = testing::ReportLine(message, "");
  if (s.size() != head.size() + 9 || s.substr(0, head.size()) != head) return false;
  const std::string_view at = s.substr(head.size());
  for (std::size_t i = 0; i < 9; ++i)
    if (i == 4 ? at[i] != ':' : !HexDigit(at[i])) return false;
  return true;
}

std::string Quoted(std::string_view s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "\"";
  // The unsigned type keeps the table index below in range: 0xE2 gives E and 2, where a signed
  // char could be negative.
  for (unsigned char c : s.substr(0, 100)) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out + (s.size() > 100 ? "...\"" : "\"");
}

// Hands out the lines in order and words the complaint when one does not fit. Each line is taken
// once; there is no way back.
class Reader {
 public:
  Reader(std::vector<std::string> lines, std::string rest) : lines_(std::move(lines)), rest_(std::move(rest)) {}
  bool AtEnd() const { return at_ >= lines_.size(); }
  // At the end at_ stays where it is and none_ is returned, so a missing line fails its comparison
  // instead of reading past the vector.
  const std::string& Next() { return AtEnd() ? none_ : lines_[at_++]; }
  const std::string& Rest() const { return rest_; }

  // The line just read must satisfy `ok`.
  Problem Want(bool ok, const char* what) const {
    if (ok) return std::nullopt;
    const std::string shown = at_ <= lines_.size() && at_ > 0 ? Quoted(lines_[at_ - 1]) : "the end";
    return "line " + std::to_string(at_) + " is " + shown + " where " + what + " was due";
  }
  // Next runs while the arguments are evaluated, before Want looks at at_, so Want sees the
  // position after the line. Calls of the form in.Want(test(in.Next()), ...) rely on the same
  // order.
  Problem Line(std::string_view want, const char* what) { return Want(Next() == want, what); }

 private:
  std::vector<std::string> lines_;
  std::string rest_;  // after the last CR LF
  // The number of lines taken, which after a read is also that line's number counted from one.
  std::size_t at_ = 0;
  std::string none_ = "\x01(none)";  // matches no line that is due
};

Problem CheckListing(Reader& in, std::int32_t count) {
  if (Problem p = in.Want(TimeStamp(in.Next()), "the start time stamp")) return p;
  if (Problem p = in.Line("", "the empty line before the listing")) return p;
  if (Problem p = in.Line(expected::resultHead, "the listing's head")) return p;
  // Division truncates towards zero: a count of 10 gives 3 groups, -3 to 3 give one, and -4 or
  // less give none.
  const int groups = count / 4 + 1 > 0 ? count / 4 + 1 : 0;
  // Every group but the last two is exact: the shortfall of the arithmetic
  // reaches no further up for the counts that pi's digits here cover. Up to
  // 595 digits even the last group is exact.
  const int exact = count <= 595 ? groups : groups - 2;
  // A line holds up to 15 groups of a space and four digits. A count of 100 makes 26 groups, so
  // lines of 75 and 55 characters.
  for (int g = 0; g < groups; g += 15) {
    const std::string& line = in.Next();
    const int here = std::min(15, groups - g);
    // The width is checked before the line is cut up, so that each group below has its five
    // characters.
    if (Problem p = in.Want(line.size() == static_cast<std::size_t>(5 * here), "a line of groups")) return p;
    for (int k = 0; k < here; ++k) {
      const std::string_view group = std::string_view(line).substr(static_cast<std::size_t>(5 * k), 5);
      bool ok = group[0] == ' ';
      for (int d = 1; d < 5; ++d) ok = ok && Digit(group[static_cast<std::size_t>(d)]);
      const std::size_t place = static_cast<std::size_t>(4 * (g + k));
      // Group g + k begins at decimal 4 * (g + k), so the first group must be 1415. Groups that
      // are not exact, or lie past the end of kPi, need only the right form.
      if (ok && g + k < exact && place + 4 <= kPi.size()) ok = group.substr(1) == kPi.substr(place, 4);
      if (Problem p = in.Want(ok, "the next group of pi's digits")) return p;
    }
  }
  if (Problem p = in.Line("", "an empty line after the groups")) return p;
  // This holds after a full last line, as with the 15 groups of counts 56 to 59, and also with no
  // groups at all.
  if (groups % 15 == 0)
    if (Problem p = in.Line("", "a second empty line after the groups")) return p;
  return in.Want(TimeStamp(in.Next()), "the end time stamp");
}

}  // namespace

ExpectedRun PredictRun(const std::string& input) {
  ExpectedRun run;
  if (input.empty()) return run;
  std::size_t at = 1;  // the title screen's key wait takes the first byte
  // A carriage return taken by the title screen does not set this, so for the input CR LF the line
  // feed is an Enter in the entry.
  bool afterCarriageReturn = false;
  for (;;) {
    // Each attempt starts with an empty line, but at and afterCarriageReturn live outside the
    // loop: the line feed of a CR LF that ended one attempt is dropped in the next.
    EntryLine line;
    for (;;) {
      if (at >= input.size()) {
        run.ending = ExpectedRun::Ending::EndOfInput;
        return run;
      }
      const auto byte = static_cast<std::uint8_t>(input[at++]);
      // A line feed is Enter too, unless it follows a carriage return.
      const bool lineFeed = byte == '\n';
      const bool dropped = lineFeed && afterCarriageReturn;
      // Set only after dropped has used the previous value. A dropped line feed clears it, so CR
      // LF LF is two Enters.
      afterCarriageReturn = byte == '\r';
      if (dropped) continue;
      const EditStep step = ApplyKey(line, lineFeed ? Key::Char(KeyChar::kEnter) : Key::Char(byte));
      if (step.end == EditEnd::Interrupt) {
        run.ending = ExpectedRun::Ending::Interrupted;
        return run;
      }
      if (step.end == EditEnd::Enter) break;
    }
    const DigitCountParse parse = ParseDigitCount(line.text);
    switch (parse.outcome) {
      case DigitCountParse::Outcome::Refused: run.attempts.push_back(ExpectedRun::Attempt::Refused); break;
      case DigitCountParse::Outcome::ValueFailure:
        // The parser's message is in code page 437 and must be converted before it is compared.
        // Any other value failure counts as a type mismatch.
        run.attempts.push_back(Cp437ToUtf8(parse.message) == kOverflow ? ExpectedRun::Attempt::Overflow
                                                                       : ExpectedRun::Attempt::TypeMismatch);
        break;
      case DigitCountParse::Outcome::Value:
        run.count = parse.value;
        // Counts from -11 to 131055 are listed; -12 and 131056 already fail. The count is kept
        // either way, since CheckTranscript chooses the report or the number of groups by it.
        run.ending = (parse.value < -11 || parse.value > 131055) ? ExpectedRun::Ending::SizingFailed
                                                                 : ExpectedRun::Ending::Listed;
        return run;
    }
  }
}

std::optional<std::string> CheckTranscript(const std::string& output, const ExpectedRun& run) {
  if (!ValidUtf8(output)) return "not valid UTF-8";
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (;;) {
    const std::size_t end = output.find("\r\n", from);
    if (end == std::string::npos) break;
    lines.push_back(output.substr(from, end - from));
    from = end + 2;
  }
  // If the output ends in CR LF, from equals its size and substr gives an empty rest.
  std::string rest = output.substr(from);
  // The cut was made at whole CR LF pairs only, so a lone CR or LF is still inside its line.
  for (const std::string& line : lines)
    if (line.find_first_of("\r\n") != std::string::npos) return "a CR or LF inside the line " + Quoted(line);
  if (rest.find_first_of("\r\n") != std::string::npos) return "a CR or LF inside the last line " + Quoted(rest);

  Reader in(std::move(lines), std::move(rest));
  for (const expected::RowText& title : expected::titleScreen)
    if (Problem p = in.Line(title.text, "a title line")) return p;

  using Ending = ExpectedRun::Ending;
  if (run.ending != Ending::TitleOnly) {
    // An attempt takes three lines, or four with a message. The prompt must fill its line alone,
    // without the typed characters.
    for (ExpectedRun::Attempt attempt : run.attempts) {
      if (Problem p = in.Line(kPrompt, "the prompt of a line not accepted")) return p;
      if (Problem p = in.Line("", "the empty line below a line not accepted")) return p;
      if (attempt == ExpectedRun::Attempt::Overflow)
        if (Problem p = in.Line(kOverflow, "the overflow message")) return p;
      if (attempt == ExpectedRun::Attempt::TypeMismatch)
        if (Problem p = in.Line(kTypeMismatch, "the type mismatch message")) return p;
      if (Problem p = in.Line(kCorrect, "the request to correct the entry")) return p;
    }
    switch (run.ending) {
      case Ending::TitleOnly: break;
      case Ending::Interrupted:
        // Nobody is there to answer the key wait, so nothing follows the text.
        if (!in.AtEnd()) return "lines after the interrupted entry";
        // The text stays without a CR LF and so sits in the rest. This case returns by itself
        // because the common check at the end wants the rest empty.
        if (in.Rest() != std::string(kPrompt) + std::string(expected::interrupted))
          return "the interrupted entry shows " + Quoted(in.Rest());
        return std::nullopt;
      case Ending::EndOfInput:
        if (Problem p = in.Line(kPrompt, "the prompt of the unfinished line")) return p;
        if (Problem p = in.Want(IsReportLine(in.Next(), expected::pastEndOfInput), "the end-of-input report"))
          return p;
        break;
      case Ending::SizingFailed: {
        if (Problem p = in.Line(kPrompt, "the prompt of the accepted line")) return p;
        if (Problem p = in.Line("", "the empty line before the report")) return p;
        // Of the counts that fail the sizing, only those at or beyond these two limits report an
        // overflow; 131056 or -12 reports the index range.
        const bool overflow = run.count >= 1024349696 || run.count <= -1024349697;
        if (Problem p = in.Want(IsReportLine(in.Next(), overflow ? kOverflow : expected::indexRange),
                                "the sizing's report"))
          return p;
        break;
      }
      case Ending::Listed:
        if (Problem p = in.Line(kPrompt, "the prompt of the accepted line")) return p;
        if (Problem p = CheckListing(in, run.count)) return p;
        break;
    }
  }
  if (!in.AtEnd()) {
    // Takes the first surplus line so that the complaint quotes it and gives its number.
    in.Next();
    return in.Want(false, "the end of the transcript");
  }
  if (!in.Rest().empty()) return "an unfinished last line " + Quoted(in.Rest());
  return std::nullopt;
}

bool StoppedInComputation(const std::string& output) {
  // ... "how many digits? " CR LF, the time stamp, CR LF, and nothing more.
  const std::string tail = std::string(kPrompt) + "\r\n";
  // The ten characters are the stamp and its CR LF. The size test must come first, or the
  // subtractions would wrap round on short output.
  return output.size() >= tail.size() + 10 && TimeStamp(std::string_view(output).substr(output.size() - 10, 8)) &&
         output.compare(output.size() - 2, 2, "\r\n") == 0 &&
         output.compare(output.size() - 10 - tail.size(), tail.size(), tail) == 0;
}

}  // namespace tarnovik::soak
