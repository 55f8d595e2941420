/*
 * Fixed wording that the title screen, the digit-count prompt and the result listing print, with
 * the listing's line length.
 */
#pragma once
// The dialogue's texts, in code page 437 (0x84 ä).

#include <string_view>

#include "failure/site.h"  // kOverflowMessage, the entry's "Überlauf"

namespace tarnovik {

inline constexpr std::string_view TitleLine = "  Pi-Berechnung nach Euler (1707 - 1783)";
inline constexpr std::string_view FormulaLine =
    "    (Pi^2)/8 = 1/1^2 + 1/3^2 + 1/5^2 + 1/7^2 + ...";
inline constexpr std::string_view CreditLine =
    "              Programming by Orvil Tamrock Wendelgruber";
inline constexpr std::string_view ContinueLine = "              ... weiter mit beliebiger Taste";
inline constexpr std::string_view PromptText = "how many digits";
inline constexpr std::string_view ResultHead = "pi=3.";

inline constexpr std::string_view kCorrectTheEntry = "Korrigieren Sie die Eingabe";
// The escape ends at g, which is no hexadecimal digit; before a to f the literal would have to be
// split.
inline constexpr std::string_view kTypeMismatchMessage = "Unvertr\x84gliche Datentypen";

// A group is five columns wide, so a full line takes 75; listing starts at limb 2, so the first
// line ends after limb 16.
inline constexpr int GroupsPerLine = 15;

}  // namespace tarnovik
