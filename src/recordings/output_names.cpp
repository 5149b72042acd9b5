/*
 * Builds an output name by appending to one string, piece by piece: folder, expanded mask, part
 * suffix, then the extension. MakeOutputStem does the expansion, and the other functions wrap it,
 * each supplying one more piece; only MakeOutputName reads the program settings. Nothing here
 * looks at the disk or remembers earlier names, so the same input gives the same name again and a
 * name already taken is the caller's concern.
 */
#include "recordings/output_names.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>

#include "platform/utf8.h"
#include "recordings/card_format.h"
#include "settings/program_settings.h"

namespace zopt {
namespace {

__attribute__((format(printf, 2, 3))) void AppendFormat(std::string* out, const char* format, ...) {
    char text[96];  // the widest mask letter is far below this
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // vsnprintf returns the length the full text would need, not what it wrote, so a cut text
    // counts as the 95 characters in the buffer. A negative result, an encoding error, appends
    // nothing.
    if (n > 0) out->append(text, static_cast<size_t>(n) < sizeof text ? n : sizeof text - 1);
}

// Letters are case-sensitive: 'd' falls to the default and adds nothing.
void AppendMaskLetter(std::string* out, char letter, const RecordInfo& r) {
    switch (letter) {
        case 'D':
            AppendFormat(out, "D%02u%02u%02u", r.Date.Year, r.Date.Month, r.Date.Day);
            break;
        case 'T':
            AppendFormat(out, "T%02u%02u%02u", r.Time.Hours, r.Time.Minutes, r.Time.Seconds);
            break;
        case 'L': {
            // Part seconds are dropped: 3725900 ms gives s = 3725 and "L010205". Hours are not
            // wrapped and may take more than two digits.
            uint64_t s = r.LengthMs / 1000;
            AppendFormat(out, "L%02" PRIu64 "%02u%02u", s / 3600,
                         static_cast<unsigned>((s / 60) % 60), static_cast<unsigned>(s % 60));
            break;
        }
        case 'S':
            AppendFormat(out, "S%ux%u", r.Width, r.Height);
            break;
        case 'F': {
            // Adding half the period rounds to the nearest whole rate: 3003 gives 91501 / 3003 =
            // 30, where plain division would give 29. A zero period yields F0 instead of a
            // division by zero.
            uint32_t fps = r.FramePeriod == 0 ? 0 : (r.FramePeriod / 2 + 90000) / r.FramePeriod;
            AppendFormat(out, "F%u", fps);
            break;
        }
        case 'B':
            AppendFormat(out, "B%uK-%uK", r.VideoBitrate / 1000, r.AudioBitrate / 1000);
            break;
        case 'R':
            switch (r.Flags & kRecordModeMask) {
                case 0:
                    out->append("LIN");
                    break;
                case 1:
                    out->append("C1");
                    break;
                case 2:
                    out->append("C2");
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
}

}  // namespace

std::string MakeOutputStem(const std::string& folder, const std::string& mask,
                           const RecordInfo& record, uint32_t part) {
    std::string name = folder;
    size_t i = 0;
    while (i < mask.size()) {
        if (mask[i] != '%') {
            name += mask[i++];
            continue;
        }
        // A lone % at the end of the mask is dropped. In "%%" the second % is taken as the letter,
        // so the pair adds nothing.
        if (++i == mask.size()) break;
        AppendMaskLetter(&name, mask[i], record);
        // The % takes the whole character after it, so that a multi-byte one leaves no stray
        // continuation bytes in the name.
        i += Utf8CharacterLength(mask, i);
    }
    // Added whatever the mask holds, so the parts of one record differ in name even with an empty
    // mask.
    AppendFormat(&name, "_P%u", part);
    return name;
}

std::string MakeOutputNameIn(const std::string& folder, const std::string& mask,
                             const RecordInfo& record, uint32_t part,
                             const std::string& extension) {
    return MakeOutputStem(folder, mask, record, part) + "." + extension;
}

std::string MakeOutputName(const std::string& mask, const RecordInfo& record, uint32_t part,
                           const std::string& extension) {
    std::string folder = Ini != nullptr ? Ini->OutPath() : std::string();
    return MakeOutputNameIn(folder, mask, record, part, extension);
}

std::string MakeMp4Name(const std::string& mask, const RecordInfo& record, uint32_t part) {
    return MakeOutputName(mask, record, part, "mp4");
}

std::string MakeGpxName(const std::string& mask, const RecordInfo& record, uint32_t part) {
    return MakeOutputName(mask, record, part, "gpx");
}

}  // namespace zopt
