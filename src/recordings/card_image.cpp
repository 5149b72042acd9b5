#include "recordings/card_image.h"

#include <array>
#include <cstring>

#include "platform/text_file_io.h"

namespace zopt {
namespace {

// A title, then a fixed pseudo-random filler from a 32-bit xorshift with a fixed seed, so the image
// is the same byte for byte in every build without carrying a binary file.
std::array<uint8_t, kCardImageSize> MakeCardImage() {
    std::array<uint8_t, kCardImageSize> image{};
    static const char kTitle[] = "ZOPT-H.264_V1 card image";
    std::memcpy(image.data(), kTitle, sizeof kTitle);
    uint32_t state = 0x5A4F5054u;
    for (size_t i = 64; i < image.size(); ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        image[i] = static_cast<uint8_t>(state >> 24);
    }
    return image;
}

}  // namespace

const uint8_t* CardImageData() {
    static const std::array<uint8_t, kCardImageSize> image = MakeCardImage();
    return image.data();
}

bool WriteCardImage(const std::string& folder, const std::string& name, platform::IoError* error) {
    // A half-written image would be taken by the recorder as a whole one; the old file stays
    // until the new one is complete on the card.
    return platform::ReplaceFileAtomically(
        folder + name,
        std::string_view(reinterpret_cast<const char*>(CardImageData()), kCardImageSize), error);
}

}  // namespace zopt
