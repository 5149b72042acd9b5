#pragma once
// Character boundaries in UTF-8 text, for parsers that step over one character at a time.
#include <cstddef>
#include <string_view>

namespace zopt {

// Bytes taken by the character that starts at |pos| (< text.size()): a UTF-8 lead byte takes its
// continuation bytes with it, as far as they are present; anything else is one byte.
size_t Utf8CharacterLength(std::string_view text, size_t pos);

}  // namespace zopt
