/*
 * Runs ParseDigitCount on the lines of a shared table, one test per row, and compares the outcome
 * first and then the value or the message, whichever that outcome carries.
 */
#include "dialogue/digit_count.h"

#include <gtest/gtest.h>

#include <string>

#include "support/dialogue/conversion_table.h"
#include "support/texts/cp437_texts.h"

namespace tarnovik {
namespace {

using testing::ConversionCase;
using testing::ConversionTable;
using Outcome = DigitCountParse::Outcome;

class ParseDigitCountTable : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ParseDigitCountTable, GivesItsResult) {
  const ConversionCase& c = ConversionTable()[GetParam()];
  const DigitCountParse parse = ParseDigitCount(c.line);
  ASSERT_EQ(parse.outcome, c.outcome) << "line \"" << c.line << "\"";
  if (c.outcome == Outcome::Value) {
    EXPECT_EQ(parse.value, c.value) << "line \"" << c.line << "\"";
  }
  if (c.outcome == Outcome::ValueFailure) {
    EXPECT_EQ(parse.message, testing::Cp437(c.message)) << "line \"" << c.line << "\"";
  }
}

// The row index is the parameter and also opens the test name, which keeps names unique as
// GoogleTest demands, even where two lines would give the same LineName.
INSTANTIATE_TEST_SUITE_P(Table, ParseDigitCountTable, ::testing::Range<std::size_t>(0, ConversionTable().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           return "Row" + std::to_string(info.param) + "_" +
                                  testing::LineName(ConversionTable()[info.param].line);
                         });

}  // namespace
}  // namespace tarnovik
