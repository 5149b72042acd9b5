#pragma once
// The card image file that card preparation writes onto the card. The image is carried by the
// program (made by a fixed generator on first use) and written unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/io_error.h"

namespace zopt {

inline constexpr size_t kCardImageSize = 426992;
inline constexpr const char* kCardImageName = "zopt-h264_v1.bin";

// The image's bytes; the same on every call and in every run.
const uint8_t* CardImageData();

// Writes the image as folder + name, replacing a file of that name once the new one is complete
// and flushed. True only when every byte was written; on failure a file of that name is left as
// it was and |*error| (when given) tells why.
bool WriteCardImage(const std::string& folder, const std::string& name,
                    platform::IoError* error = nullptr);

}  // namespace zopt
