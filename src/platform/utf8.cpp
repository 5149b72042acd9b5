/*
 * Sizes one UTF-8 character by its lead byte, cut short where the continuation bytes run out.
 */
#include "platform/utf8.h"

namespace zopt {

size_t Utf8CharacterLength(std::string_view text, size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    size_t wanted = 1;
    if ((lead & 0xE0) == 0xC0)
        wanted = 2;
    else if ((lead & 0xF0) == 0xE0)
        wanted = 3;
    else if ((lead & 0xF8) == 0xF0)
        wanted = 4;
    size_t length = 1;
    // The bytes E2 82 41 want three but stop at 41, giving 2.
    while (length < wanted && pos + length < text.size() &&
           (static_cast<unsigned char>(text[pos + length]) & 0xC0) == 0x80)
        ++length;
    return length;
}

}  // namespace zopt
