#include "export/crc32.h"

#include <gtest/gtest.h>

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
        for (size_t at = 0; at < data.size(); at += piece)
            crc = Crc32Update(data.data() + at, std::min(piece, data.size() - at), crc);
        EXPECT_EQ(crc, whole) << "piece size " << piece;
    }
    EXPECT_EQ(Crc32Update(data.data(), 0, 0x12345678u), 0x12345678u);
}

}  // namespace
}  // namespace zopt
