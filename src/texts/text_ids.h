#pragma once
// Every user-interface text is named by a TextId; the same id names the text in every language.
#include <cstdint>

namespace zopt {

using TextId = int16_t;

// Texts per language: ids 0 to kTextCount - 1.
inline constexpr TextId kTextCount = 465;
// Stands for "no text"; it and every other id outside 0 to kTextCount - 1 give the empty text. It
// lies below the table, so that texts added at the table's end never take its place.
inline constexpr TextId kNoText = -1;

}  // namespace zopt
