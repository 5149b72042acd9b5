/*
 * Checks that the CRC-32 routines agree with one another: the table routine is the measure, and
 * each folding routine that the processor supports must return the same register for the same
 * bytes. The register is passed from call to call, from Crc32Start through the updates to
 * Crc32Final, and after the first test it is compared without the final step. Lengths, offsets,
 * start values and split points vary so as to reach the borders between folding steps and leftover
 * bytes. Fixed seeds make each run use the same data.
 */
#include "platform/crc32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace zopt {
namespace {

uint32_t CrcOf(const std::string& s) {
    Crc32Init();
    return Crc32Final(Crc32Update(s.data(), s.size(), Crc32Start()));
}

struct NamedRoutine {
    Crc32Routine routine;
    const char* name;
};
constexpr NamedRoutine kRoutines[] = {
    {Crc32Routine::kPortable, "tables"},
    {Crc32Routine::kCarrylessMultiply, "16-byte carry-less multiplication"},
    {Crc32Routine::kWideCarrylessMultiply, "64-byte carry-less multiplication"},
};

// The routines this processor has; the others are named in the output and left out.
std::vector<NamedRoutine> SupportedRoutines() {
    std::vector<NamedRoutine> supported;
    // The tests take their routines from this list, so Crc32UpdateWith is not handed one that the
    // processor lacks.
    for (const NamedRoutine& r : kRoutines) {
        if (Crc32RoutineSupported(r.routine))
            supported.push_back(r);
        else
            std::printf("not tested, this processor lacks it: %s\n", r.name);
    }
    return supported;
}

std::vector<unsigned char> RandomBytes(size_t count, std::mt19937& random) {
    std::vector<unsigned char> data(count);
    for (auto& b : data) b = static_cast<unsigned char>(random());
    return data;
}

TEST(Crc32, PublishedValues) {
    EXPECT_EQ(CrcOf(""), 0x00000000u);
    EXPECT_EQ(CrcOf("123456789"), 0xFC891918u);
    // Long enough for every folding routine, checked against the value of the tables alone.
    std::string longer;
    // This gives 900 bytes, more than three steps of 256.
    for (int i = 0; i < 100; ++i) longer += "123456789";
    for (const NamedRoutine& r : SupportedRoutines())
        EXPECT_EQ(
            Crc32Final(Crc32UpdateWith(r.routine, longer.data(), longer.size(), Crc32Start())),
            Crc32Final(Crc32UpdatePortable(longer.data(), longer.size(), Crc32Start())))
            << r.name;
}

TEST(Crc32, PiecesGiveTheSameRegisterAsOneCall) {
    std::vector<unsigned char> data(1000);
    // 131 is odd, so the low byte of i * 131 + 7 runs through all 256 values before it repeats.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 131 + 7);
    uint32_t whole = Crc32Update(data.data(), data.size(), Crc32Start());
    for (size_t piece : {1u, 3u, 7u, 8u, 9u, 64u, 999u}) {
        uint32_t crc = Crc32Start();
        // The last piece is whatever remains: pieces of 64 cover 960 bytes in 15 calls and leave
        // 40, pieces of 999 leave 1.
        for (size_t at = 0; at < data.size(); at += piece)
            crc = Crc32Update(data.data() + at, std::min(piece, data.size() - at), crc);
        EXPECT_EQ(crc, whole) << "piece size " << piece;
    }
    // An update with no bytes must leave the register alone, even one that is not the start value.
    EXPECT_EQ(Crc32Update(data.data(), 0, 0x12345678u), 0x12345678u);
}

// Every routine must agree with the tables on every length and alignment, including lengths around
// the folding steps (16, 64 and 256 bytes) and registers other than the start value.
TEST(Crc32, EveryRoutineAgreesWithTheTables) {
    Crc32Init();
    std::mt19937 random(20240611u);
    // The furthest read ends at 65536 + 33 = 65569, within the 70000 bytes.
    const std::vector<unsigned char> data = RandomBytes(70000, random);
    std::vector<size_t> lengths = {0,   1,   15,  16,  63,  64,   65,   127,  128,  129, 143,
                                   144, 191, 192, 255, 256, 257,  319,  320,  511,  512, 513,
                                   575, 576, 767, 768, 769, 1000, 4096, 4111, 65536};
    for (int i = 0; i < 600; ++i) lengths.push_back(random() % 5001);
    for (const NamedRoutine& r : SupportedRoutines()) {
        for (size_t length : lengths) {
            for (size_t align : {0u, 1u, 3u, 7u, 13u, 33u}) {
                // Lengths divisible by 3, such as 0, 15 and 255, begin with the normal start
                // value; the others take a random register, as in the middle of a stream.
                uint32_t start = (length % 3 == 0) ? Crc32Start() : static_cast<uint32_t>(random());
                const unsigned char* p = data.data() + align;
                EXPECT_EQ(Crc32UpdateWith(r.routine, p, length, start),
                          Crc32UpdatePortable(p, length, start))
                    << r.name << ", length " << length << ", alignment " << align;
            }
        }
    }
    std::printf("carry-less multiplication %s\n",
                Crc32UsesCarrylessMultiply() ? "used" : "not available");
}

// A stream fed in two pieces split anywhere gives the register of one call.
TEST(Crc32, EveryRoutineGivesTheSameRegisterWhereverTheStreamIsSplit) {
    std::mt19937 random(7u);
    const std::vector<unsigned char> data = RandomBytes(6000, random);
    for (const NamedRoutine& r : SupportedRoutines()) {
        for (int i = 0; i < 400; ++i) {
            // begin is 0 to 16 and length stays below what is left after it, so reads end inside
            // the data. split runs from 0 to length inclusive, so either piece may be empty.
            size_t begin = random() % 17;
            size_t length = random() % (data.size() - begin);
            size_t split = random() % (length + 1);
            const unsigned char* p = data.data() + begin;
            uint32_t expected = Crc32UpdatePortable(p, length, Crc32Start());
            uint32_t crc = Crc32UpdateWith(r.routine, p, split, Crc32Start());
            crc = Crc32UpdateWith(r.routine, p + split, length - split, crc);
            EXPECT_EQ(crc, expected)
                << r.name << ", begin " << begin << ", length " << length << ", split " << split;
        }
    }
}

TEST(Crc32, EveryRoutineAgreesOnLargeBuffers) {
    std::mt19937 random(99u);
    const std::vector<unsigned char> data = RandomBytes((8u << 20) + 77, random);
    // The longer length with offset 5 ends exactly at the end of the data: 8388685 - 5 + 5.
    for (size_t length : {size_t{4} << 20, data.size() - 5}) {
        for (size_t align : {0u, 5u}) {
            const unsigned char* p = data.data() + align;
            uint32_t expected = Crc32UpdatePortable(p, length, Crc32Start());
            for (const NamedRoutine& r : SupportedRoutines())
                EXPECT_EQ(Crc32UpdateWith(r.routine, p, length, Crc32Start()), expected)
                    << r.name << ", length " << length << ", alignment " << align;
        }
    }
}

}  // namespace
}  // namespace zopt
