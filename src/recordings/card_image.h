#pragma once
// The card image file that card preparation writes onto the card. The image is carried by the
// program (made by a fixed generator on first use) and written unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

namespace zopt {

inline constexpr size_t kCardImageSize = 426992;
inline constexpr const char* kCardImageName = "zopt-h264_v1.bin";

// The image's bytes; the same on every call and in every run.
const uint8_t* CardImageData();

// Writes the image as folder + name, replacing a file of that name. True only when the file was
// created and every byte written.
bool WriteCardImage(const std::string& folder, const std::string& name);

}  // namespace zopt
