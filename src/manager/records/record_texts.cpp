/*
 * Turns the fields of a RecordInfo into the short strings shown for it, such as its date, length,
 * mode and bitrates. The forms that take an index fetch the record through At and hand it to the
 * RecordInfo form of the same name, so both give the same text for the same record. Nothing is
 * kept between calls, so a changed record shows in the next call.
 */
#include "manager/records/record_texts.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>

#include "recordings/card_format.h"

#include "texts/languages.h"
#include "texts/text_ids.h"

namespace zopt {
namespace {

// The mode is added to this id, so the three mode names must keep consecutive ids in mode order.
constexpr int16_t kTextLinear = 163;
constexpr int16_t kTextEmpty = kNoText;

// The attribute lets the compiler check the arguments against the format. A text over 63
// characters would be cut, not overrun the buffer.
__attribute__((format(printf, 1, 2))) std::string Format(const char* format, ...) {
    char text[64];  // the widest column text is far below this
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// The index goes to the table unchecked: callers keep it below the record count.
const RecordInfo& At(uint32_t index) {
    return GetRecordTable()[index];
}

}  // namespace

std::string RecordDateText(const RecordInfo& r) {
    return Format("%02u/%02u/%02u", r.Date.Day, r.Date.Month, r.Date.Year);
}

std::string RecordTimeText(const RecordInfo& r) {
    return Format("%02u:%02u:%02u", r.Time.Hours, r.Time.Minutes, r.Time.Seconds);
}

std::string RecordLengthText(const RecordInfo& r) {
    // The fraction of a second is dropped: 3725999 ms gives 3725 s, shown as 01:02:05. Hours don't
    // wrap at 24, so 100 hours show as 100:00:00.
    uint64_t s = r.LengthMs / 1000;
    char text[64];
    std::snprintf(text, sizeof text, "%02" PRIu64 ":%02u:%02u", s / 3600,
                  static_cast<unsigned>((s / 60) % 60), static_cast<unsigned>(s % 60));
    return text;
}

int16_t RecordModeTextId(const RecordInfo& r) {
    // The mask drops the other flag bits first; a mode above 2 has no name and gets kTextEmpty.
    unsigned mode = r.Flags & kRecordModeMask;
    return mode <= 2 ? static_cast<int16_t>(kTextLinear + mode) : kTextEmpty;
}

std::string RecordModeText(const RecordInfo& r) {
    return LangText(RecordModeTextId(r));
}

std::string RecordSizeText(const RecordInfo& r) {
    return Format("%ux%u", r.Width, r.Height);
}

uint32_t RecordFps(const RecordInfo& r) {
    // A zero period must be caught here, before the division below.
    if (!HasVideo(r.Content) || r.FramePeriod == 0) return 0;
    // Adding half the period rounds to the nearest whole rate: a period of 3003 gives (1501 +
    // 90000) / 3003 = 30, where plain division would give 29.
    return (r.FramePeriod / 2 + 90000) / r.FramePeriod;
}

std::string RecordFpsText(const RecordInfo& r) {
    return Format("%u", RecordFps(r));
}

std::string RecordBitrateText(const RecordInfo& r) {
    // A stream the record lacks counts as 0, whatever its bitrate field holds. The division cuts:
    // 1999 shows as 1kbps.
    unsigned video = HasVideo(r.Content) ? r.VideoBitrate / 1000 : 0;
    unsigned audio = HasAudio(r.Content) ? r.AudioBitrate / 1000 : 0;
    return Format("%ukbps / %ukbps", video, audio);
}

std::string RecordGpsText(const RecordInfo& r) {
    return (r.Flags & kFlagGps) ? "Y" : "";
}

std::string RecordDateText(uint32_t index) {
    return RecordDateText(At(index));
}
std::string RecordTimeText(uint32_t index) {
    return RecordTimeText(At(index));
}
std::string RecordLengthText(uint32_t index) {
    return RecordLengthText(At(index));
}
std::string RecordModeText(uint32_t index) {
    return RecordModeText(At(index));
}
std::string RecordSizeText(uint32_t index) {
    return RecordSizeText(At(index));
}
uint32_t RecordFps(uint32_t index) {
    return RecordFps(At(index));
}
std::string RecordFpsText(uint32_t index) {
    return RecordFpsText(At(index));
}
std::string RecordBitrateText(uint32_t index) {
    return RecordBitrateText(At(index));
}
std::string RecordGpsText(uint32_t index) {
    return RecordGpsText(At(index));
}

}  // namespace zopt
