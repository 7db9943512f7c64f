/*
 * Checks which output modes are offered for a pair of hidden-feature bits and firmware number, and
 * the operand labels of a few rows of the full table.
 */
#include <gtest/gtest.h>

#include "plugins/fixed/digital_output_modes.h"

TEST(DigitalOutputModes, RowsFollowTheHiddenFeaturesAndTheFirmware) {
  struct Case {
    std::uint32_t hiddenFeatures;
    std::uint32_t firmware;
    std::size_t rows;
    std::uint32_t lastCode;
  };
  // One step below 0x07D704BD the last row drops out, so 10 rows become 9. Feature bit 0 adds two
  // rows at the end whatever the firmware, hence 9 + 2 = 11 for firmware 0; bit 16 adds none.
  for (const Case& c :
       {Case{0, 0x07D704BD, 10, 25}, Case{0, 0x07D704BC, 9, 35}, Case{1, 0x07D80384, 12, 102},
        Case{0x10000, 0x07D80384, 10, 25}, Case{1, 0, 11, 102}}) {
    const auto offered = OfferedDigitalOutputModes(c.hiddenFeatures, c.firmware);
    ASSERT_EQ(offered.size(), c.rows) << std::hex << c.hiddenFeatures << " " << c.firmware;
    EXPECT_EQ(offered.back()->code, c.lastCode)
        << std::hex << c.hiddenFeatures << " " << c.firmware;
  }
  const DigitalOutputMode& none = DigitalOutputModes()[0];
  EXPECT_EQ(none.label, "None");
  EXPECT_STREQ(none.firstOperand, "than:");
  EXPECT_STREQ(none.secondOperand, "hysterysis:");
  const DigitalOutputMode& between = DigitalOutputModes()[9];
  EXPECT_EQ(between.label, "Sound Speed between");
  EXPECT_STREQ(between.firstOperand, "");
  EXPECT_STREQ(between.secondOperand, "and:");
  // A null label is distinct from the empty one of row 9, and EXPECT_STREQ tells them apart too.
  EXPECT_EQ(DigitalOutputModes()[1].firstOperand, nullptr);
}
