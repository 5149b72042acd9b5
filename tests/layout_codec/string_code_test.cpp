/*
 * Checks the codec that turns six-bit units into printable text, and the store of on/off flags
 * saved through it. Most cases set flags or units, encode them, decode the text and compare, using
 * the fixture's helpers. The flags, the clock and the keystream are state shared by the whole
 * process, so the fixture resets before and after each test and pins the clock to a fixed value.
 * Refusal cases fill the flags with a known pattern first and then check that it is still there.
 */
#include "layout_codec/string_code.h"

#include <gtest/gtest.h>

#include <bitset>
#include <string>
#include <vector>

#include "platform/crc32.h"

namespace zopt {
namespace {

using Flags = std::bitset<kCfgFlagCount>;

uint64_t ClockA() {
    return 1234567890123ull;
}
// One more than ClockA, the smallest step that must already give a different text.
uint64_t ClockB() {
    return 1234567890124ull;
}

class StringCodeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        StringCodeResetForTests();
        CfgBitsInit();
        // Set after the reset, so that the reset cannot replace the fixed clock.
        SetStringCodeClock(&ClockA);
    }
    void TearDown() override { StringCodeResetForTests(); }

    static void SetFlags(const Flags& flags) {
        for (int i = 0; i < kCfgFlagCount; ++i) CfgBitSet(i, flags[i]);
    }
    static Flags GetFlags() {
        Flags flags;
        for (int i = 0; i < kCfgFlagCount; ++i) flags[i] = CfgBitGet(i);
        return flags;
    }
    static std::string Encode(const std::vector<uint8_t>& units) {
        std::string text;
        // EXPECT rather than ASSERT, because ASSERT can only be used in functions returning void;
        // a failure here is recorded and the test goes on with whatever text was left.
        EXPECT_TRUE(StringEncode(units.data(), units.size(), &text));
        return text;
    }
    static std::string EncodeFlags(const Flags& flags) {
        SetFlags(flags);
        std::string text;
        EXPECT_TRUE(CfgBitsEncode(&text));
        return text;
    }
};

// Starting at 0 this sets 0, 2, ... 64, and starting at 1 it sets 1, 3, ... 63. The two patterns
// are complements, so replacing one by the other changes every flag.
Flags Alternating(int first) {
    Flags flags;
    for (int i = first; i < kCfgFlagCount; i += 2) flags[i] = true;
    return flags;
}

TEST_F(StringCodeTest, CrcIsTheBzip2Variant) {
    const std::string digits = "123456789";
    // The more common reflected CRC-32 gives 0xCBF43926 for the same digits, so this value tells
    // the two variants apart.
    EXPECT_EQ(Crc32Final(Crc32Update(digits.data(), digits.size(), Crc32Start())), 0xFC891918u);
}

TEST_F(StringCodeTest, SplitAndJoinSixBitGroups) {
    for (uint32_t value : {0u, 1u, 0x3Fu, 0x40u, 0x12345678u, 0xC0000000u, 0xFFFFFFFFu}) {
        const auto groups = Split6(value);
        for (uint8_t g : groups) EXPECT_LT(g, 64) << value;
        EXPECT_EQ(Join6(groups), value) << value;
    }
    // The sixth group starts at bit 30 and has only bits 30 and 31 to hold, so its largest value
    // is 3.
    EXPECT_EQ(Split6(0xC0000000u)[5], 3);
    // Bits of the sixth group above bit 31 do not exist in the value.
    EXPECT_EQ(Join6({0, 0, 0, 0, 0, 63}), 0xC0000000u);
}

TEST_F(StringCodeTest, AlphabetMapsEveryCodeBothWays) {
    std::string seen;
    for (unsigned code = 0; code < 64; ++code) {
        const char ch = CodeToChar(code);
        ASSERT_NE(ch, '\0') << code;
        // No character may stand for two codes, or decoding could not tell them apart.
        EXPECT_EQ(seen.find(ch), std::string::npos) << "duplicate " << ch;
        seen.push_back(ch);
        EXPECT_EQ(CharToCode(ch), code) << ch;
    }
    for (unsigned code : {64u, 100u, 255u}) EXPECT_EQ(CodeToChar(code), '\0') << code;
    // 255 means "no code" and cannot be mistaken for one, since codes end at 63. The unary plus
    // prints the character as a number.
    for (char ch : {'\0', ' ', '=', ';', '[', '\xD0', '\x7F'})
        EXPECT_EQ(CharToCode(ch), 255) << +ch;
}

TEST_F(StringCodeTest, FlagPatternsSurviveTheRoundTrip) {
    struct Case {
        const char* name;
        Flags flags;
    };
    const Case cases[] = {
        {"none", Flags()},
        {"all", Flags().set()},
        {"only flag 64", Flags().set(64)},
        {"only flag 0", Flags().set(0)},
        {"even flags", Alternating(0)},
        {"odd flags", Alternating(1)},
    };
    for (const auto& c : cases) {
        const std::string text = EncodeFlags(c.flags);
        EXPECT_EQ(text.size(), static_cast<size_t>(kCfgLayoutTextLength)) << c.name;
        for (char ch : text) EXPECT_NE(CharToCode(ch), 255) << c.name;
        // Cleared first, so that flags found afterwards come from the text and not from the setup.
        CfgBitsInit();
        EXPECT_TRUE(CfgBitsDecode(text)) << c.name;
        EXPECT_EQ(GetFlags(), c.flags) << c.name;
    }
}

TEST_F(StringCodeTest, FlagSixtyFourIsBitFourOfUnitTen) {
    const std::string text = EncodeFlags(Flags().set(64));
    // The 0xEE fill cannot be a six-bit unit, so a unit the decoder failed to write would show up
    // in the comparison.
    std::vector<uint8_t> units(kCfgLayoutUnits, 0xEE);
    ASSERT_TRUE(StringDecode(text, units.data(), units.size()));
    std::vector<uint8_t> want(kCfgLayoutUnits, 0);
    // Six flags go into a unit, lowest bit first: 64 = 10 * 6 + 4.
    want[10] = 1 << 4;
    EXPECT_EQ(units, want);
}

TEST_F(StringCodeTest, FlagNumbersOutsideTheRangeAreIgnored) {
    EXPECT_EQ(GetFlags(), Flags());
    CfgBitSet(65, true);
    CfgBitSet(-1, true);
    CfgBitSet(1000, true);
    EXPECT_FALSE(CfgBitGet(65));
    EXPECT_FALSE(CfgBitGet(-1));
    EXPECT_EQ(GetFlags(), Flags());
    // Bit 5 of unit 10 is no flag: setting "flag 65" must not reach it.
    std::string text;
    ASSERT_TRUE(CfgBitsEncode(&text));
    std::vector<uint8_t> units(kCfgLayoutUnits, 0xEE);
    ASSERT_TRUE(StringDecode(text, units.data(), units.size()));
    EXPECT_EQ(units, std::vector<uint8_t>(kCfgLayoutUnits, 0));
}

TEST_F(StringCodeTest, InitClearsEveryFlag) {
    SetFlags(Flags().set());
    CfgBitsInit();
    EXPECT_EQ(GetFlags(), Flags());
}

TEST_F(StringCodeTest, StartCodeFollowsTheClock) {
    const Flags flags = Alternating(1);
    const std::string first = EncodeFlags(flags);
    SetStringCodeClock(&ClockB);
    const std::string second = EncodeFlags(flags);
    EXPECT_NE(first, second);
    for (const std::string& text : {first, second}) {
        CfgBitsInit();
        EXPECT_TRUE(CfgBitsDecode(text)) << text;
        EXPECT_EQ(GetFlags(), flags) << text;
    }
}

// Texts already written into layout files must stay readable: the alphabet, the generator and its
// seed may never change.
TEST_F(StringCodeTest, TextOfAnEarlierBuildStillDecodes) {
    const char* const kAllFlags = "zZjbziA62-CPzJOhhT";
    ASSERT_TRUE(CfgBitsDecode(kAllFlags));
    EXPECT_EQ(GetFlags(), Flags().set());
    // The first text left every flag set, so this one also shows that decoding clears flags as
    // well as setting them.
    const char* const kOnlyFlag64 = "4y733xvSdNpF8dHrT1";
    ASSERT_TRUE(CfgBitsDecode(kOnlyFlag64));
    EXPECT_EQ(GetFlags(), Flags().set(64));
}

TEST_F(StringCodeTest, EverySingleCharacterChangeIsRefused) {
    const Flags saved = Alternating(0);
    const std::string valid = EncodeFlags(saved);
    // The complement of the encoded pattern: even one unit stored by a refused decode would alter
    // it.
    const Flags before = Alternating(1);
    SetFlags(before);
    for (size_t pos = 0; pos < valid.size(); ++pos) {
        for (unsigned code = 0; code < 64; ++code) {
            std::string text = valid;
            // Putting the same character back would leave the text valid; the other 63 are real
            // changes.
            if (CodeToChar(code) == text[pos]) continue;
            text[pos] = CodeToChar(code);
            EXPECT_FALSE(CfgBitsDecode(text)) << text << " position " << pos;
        }
    }
    EXPECT_EQ(GetFlags(), before);
}

TEST_F(StringCodeTest, CharactersOutsideTheAlphabetAreRefusedAnywhere) {
    const std::string valid = EncodeFlags(Flags().set());
    SetFlags(Alternating(0));
    for (size_t pos = 0; pos < valid.size(); ++pos) {
        for (char bad : {' ', '\0', '=', '+', '\xD0', '\n'}) {
            std::string text = valid;
            text[pos] = bad;
            EXPECT_FALSE(CfgBitsDecode(text)) << "position " << pos << " char " << +bad;
        }
    }
    EXPECT_EQ(GetFlags(), Alternating(0));
}

TEST_F(StringCodeTest, LengthsOutsideTheLimitsAreRefused) {
    SetFlags(Alternating(0));
    const std::string valid = EncodeFlags(Alternating(0));
    // Seven characters are overhead around the units, so a text of seven or fewer carries none.
    for (size_t len = 0; len <= 7; ++len) {
        EXPECT_FALSE(CfgBitsDecode(valid.substr(0, len))) << len;
    }
    for (size_t len : {1025u, 1026u, 5000u}) {
        EXPECT_FALSE(CfgBitsDecode(std::string(len, valid[0]))) << len;
    }
    EXPECT_EQ(GetFlags(), Alternating(0));
}

TEST_F(StringCodeTest, CapacityLimitsTheUnits) {
    const std::string of55 = Encode(std::vector<uint8_t>(55, 7));
    ASSERT_EQ(of55.size(), 62u);
    // The flag buffer takes at most 54 units. The same text decodes below into a buffer of 55, so
    // it is the capacity that refuses it here.
    EXPECT_FALSE(CfgBitsDecode(of55));
    EXPECT_EQ(GetFlags(), Flags());
    std::vector<uint8_t> units(55, 0);
    EXPECT_TRUE(StringDecode(of55, units.data(), units.size()));
    EXPECT_EQ(units, std::vector<uint8_t>(55, 7));

    const std::string of54 = Encode(std::vector<uint8_t>(54, 0x3F));
    // 54 units hold far more bits than there are flags; the surplus is accepted and has no effect
    // on them.
    EXPECT_TRUE(CfgBitsDecode(of54));
    EXPECT_EQ(GetFlags(), Flags().set());

    // The longest text the decoder takes.
    std::vector<uint8_t> most(1017);
    for (size_t i = 0; i < most.size(); ++i) most[i] = static_cast<uint8_t>(i % 64);
    const std::string longest = Encode(most);
    // 1017 units and seven further characters make 1024.
    ASSERT_EQ(longest.size(), kStringMaxLength);
    std::vector<uint8_t> back(1017, 0);
    EXPECT_TRUE(StringDecode(longest, back.data(), back.size()));
    EXPECT_EQ(back, most);
}

TEST_F(StringCodeTest, ShorterTextReplacesOnlyItsUnits) {
    SetFlags(Flags().set());
    const std::string twoUnits = Encode({0, 0});
    ASSERT_EQ(twoUnits.size(), 9u);
    ASSERT_TRUE(CfgBitsDecode(twoUnits));
    Flags want = Flags().set();
    // Two units carry flags 0 to 11; flags 12 to 64 keep their earlier value.
    for (int i = 0; i < 12; ++i) want[i] = false;
    EXPECT_EQ(GetFlags(), want);
}

TEST_F(StringCodeTest, EncoderRefusesWhatTheDecoderCouldNotRead) {
    std::string text = "stale";
    // 64 needs a seventh bit, so one such unit spoils the whole input.
    const std::vector<uint8_t> wide = {1, 64, 2};
    EXPECT_FALSE(StringEncode(wide.data(), wide.size(), &text));
    // A refusal empties the output, so a caller cannot take the old text for a result.
    EXPECT_TRUE(text.empty());
    // One unit too many: the text would have 1025 characters.
    const std::vector<uint8_t> many(1018, 0);
    EXPECT_FALSE(StringEncode(many.data(), many.size(), &text));
    EXPECT_FALSE(StringEncode(many.data(), 0, &text));
}

TEST_F(StringCodeTest, ResultsDoNotDependOnWhatRanBefore) {
    const std::string text = EncodeFlags(Alternating(1));
    std::vector<uint8_t> first(kCfgLayoutUnits), second(kCfgLayoutUnits);
    ASSERT_TRUE(StringDecode(text, first.data(), first.size()));
    MixCode(0, 0);  // move the keystream on
    ASSERT_TRUE(StringDecode(text, second.data(), second.size()));
    EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace zopt
