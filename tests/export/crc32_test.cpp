/*
 * Checks the CRC routines against fixed values, a split run against a single call, and Crc32Update
 * against Crc32UpdatePortable. A checksum begins with Crc32Start, carries its register from one
 * Crc32Update to the next and becomes the result only in Crc32Final, so the tests can compare
 * registers before that last step.
 */
#include "export/crc32.h"

#include <gtest/gtest.h>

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

TEST(Crc32, PublishedValues) {
    EXPECT_EQ(CrcOf(""), 0x00000000u);
    EXPECT_EQ(CrcOf("123456789"), 0xFC891918u);
}

TEST(Crc32, PiecesGiveTheSameRegisterAsOneCall) {
    std::vector<unsigned char> data(1000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 131 + 7);
    uint32_t whole = Crc32Update(data.data(), data.size(), Crc32Start());
    for (size_t piece : {1u, 3u, 7u, 8u, 9u, 64u, 999u}) {
        uint32_t crc = Crc32Start();
        // Only the last piece can be short: pieces of 7 leave 6 bytes at offset 994, pieces of 999
        // leave a single one.
        for (size_t at = 0; at < data.size(); at += piece)
            crc = Crc32Update(data.data() + at, std::min(piece, data.size() - at), crc);
        EXPECT_EQ(crc, whole) << "piece size " << piece;
    }
    // An update over no bytes must hand the register back unchanged, whatever it holds.
    EXPECT_EQ(Crc32Update(data.data(), 0, 0x12345678u), 0x12345678u);
}

// The folding routine must agree with the table routine on every length and alignment, including
// lengths around its 64- and 16-byte steps and registers other than the start value.
TEST(Crc32, FastAndPortableRoutinesAgree) {
    Crc32Init();
    std::mt19937 random(20240611u);
    std::vector<unsigned char> data(70000);
    for (auto& b : data) b = static_cast<unsigned char>(random());
    std::vector<size_t> lengths = {0,   1,   15,  16,  63,  64,  65,  127,  128,  129,
                                   143, 144, 191, 192, 255, 256, 257, 1000, 4096, 65536};
    for (int i = 0; i < 300; ++i) lengths.push_back(random() % 5000);
    for (size_t length : lengths) {
        for (size_t align : {0u, 1u, 3u, 7u, 13u}) {
            uint32_t start = (length % 3 == 0) ? Crc32Start() : static_cast<uint32_t>(random());
            // The furthest read ends at 13 + 65536 = 65549, inside the 70000 bytes, so a longer
            // length or a larger shift needs a larger buffer.
            const unsigned char* p = data.data() + align;
            EXPECT_EQ(Crc32Update(p, length, start), Crc32UpdatePortable(p, length, start))
                << "length " << length << " alignment " << align;
        }
    }
    std::printf("carry-less multiplication %s\n",
                Crc32UsesCarrylessMultiply() ? "used" : "not available");
}

}  // namespace
}  // namespace zopt
