#include "recordings/copies_list.h"

#include <cerrno>
#include <charconv>
#include <string_view>

#include "platform/file.h"
#include "recordings/card_format.h"
#include "recordings/data_files.h"

namespace zopt {
namespace {

using platform::File;
using platform::HeldFolder;
using platform::IoError;
using platform::KeepFirstError;

// The earlier release wrote this head, then the lengths.
constexpr std::string_view kOldListHead = "zopt-h264_v1 copies\n";
constexpr std::string_view kListHead = "zopt-h264_v1 copies 2\n";
constexpr std::string_view kListEnd = "end\n";
// A list of 1000 files of 20 digits each fits well within this.
constexpr uint64_t kMaxListBytes = 64 * 1024;

const std::string kListName = kDeletionCopiesListName;
const std::string kPartialListName = kListName + ".new";

const char* StateWord(CopiesState state) {
    switch (state) {
        case CopiesState::kCopied:
            return "copied";
        case CopiesState::kRewriting:
            return "rewriting";
        case CopiesState::kFinished:
            return "finished";
    }
    return "";
}

// Takes the line at the start of |rest|, without its line end; false when no line end follows.
bool TakeLine(std::string_view* rest, std::string_view* line) {
    const size_t eol = rest->find('\n');
    if (eol == std::string_view::npos) return false;
    *line = rest->substr(0, eol);
    rest->remove_prefix(eol + 1);
    return true;
}

bool ParseNumber(std::string_view text, uint64_t* value) {
    // from_chars reads [first, last), not up to a terminator.
    // NOLINTNEXTLINE(bugprone-suspicious-stringview-data-usage)
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

bool ParseState(std::string_view word, CopiesState* state) {
    for (CopiesState s : {CopiesState::kCopied, CopiesState::kRewriting, CopiesState::kFinished}) {
        if (word == StateWord(s)) {
            *state = s;
            return true;
        }
    }
    return false;
}

bool ParseVolume(std::string_view* rest, CopiesList* list) {
    std::string_view line;
    if (!TakeLine(rest, &line) || !line.starts_with("volume ")) return false;
    line.remove_prefix(7);
    if (line == "-") return true;
    const size_t space = line.find(' ');
    if (space == std::string_view::npos || !ParseNumber(line.substr(0, space), &list->device) ||
        !ParseNumber(line.substr(space + 1), &list->fsid))
        return false;
    list->hasVolume = true;
    // Lists written before the file system's UUID was known, or of a file system without one,
    // end the volume here.
    if (!rest->starts_with("uuid ")) return true;
    if (!TakeLine(rest, &line)) return false;
    line.remove_prefix(5);
    if (line.empty() || line.find(' ') != std::string_view::npos) return false;
    list->uuid = line;
    return true;
}

}  // namespace

bool ParseCopiesList(std::string_view rest, CopiesList* list) {
    *list = CopiesList{};
    std::string_view line;
    if (rest.starts_with(kOldListHead)) {
        rest.remove_prefix(kOldListHead.size());
        // The earlier release wrote the list only once the card was about to be rewritten.
        list->state = CopiesState::kRewriting;
    } else if (rest.starts_with(kListHead)) {
        rest.remove_prefix(kListHead.size());
        if (!TakeLine(&rest, &line) || !line.starts_with("state ")) return false;
        line.remove_prefix(6);
        if (!ParseState(line, &list->state) || !ParseVolume(&rest, list)) return false;
    } else {
        return false;
    }
    while (!rest.empty() && rest != kListEnd) {
        uint64_t length = 0;
        if (!TakeLine(&rest, &line) || list->lengths.size() >= kMaxDataFiles ||
            !ParseNumber(line, &length))
            return false;
        list->lengths.push_back(length);
    }
    // Only a finished list may have no copies left to name.
    return rest == kListEnd && (!list->lengths.empty() || list->state == CopiesState::kFinished);
}

std::string CopiesListText(const CopiesList& list) {
    std::string text(kListHead);
    text += std::string("state ") + StateWord(list.state) + '\n';
    text += list.hasVolume
                ? "volume " + std::to_string(list.device) + ' ' + std::to_string(list.fsid) + '\n'
                : std::string("volume -\n");
    if (list.hasVolume && !list.uuid.empty()) text += "uuid " + list.uuid + '\n';
    for (uint64_t length : list.lengths) text += std::to_string(length) + '\n';
    text += kListEnd;
    return text;
}

bool WriteCopiesList(HeldFolder& temp, const CopiesList& list, IoError* error) {
    const std::string text = CopiesListText(list);
    // Written under another name and renamed: a stop half-way leaves no list that could pass for
    // whole, and the list before it stays until the new one is on the device. A partial list of
    // a stop before is ours, and gives way.
    if (temp.Look(kPartialListName).kind == platform::EntryKind::kRegular)
        temp.Remove(kPartialListName);
    File out;
    if (!out.CreateNewIn(temp, kPartialListName) || !out.Write(text.data(), text.size()) ||
        !out.Flush() || !out.Close()) {
        KeepFirstError(error, out.Error());
        if (out.Error().code != EEXIST) temp.Remove(kPartialListName);
        return false;
    }
    if (!temp.Rename(kPartialListName, kListName, error)) {
        temp.Remove(kPartialListName);
        return false;
    }
    return temp.Flush(error);
}

bool ReadCopiesList(const HeldFolder& temp, CopiesList* list, IoError* error) {
    File in;
    uint64_t size = 0;
    std::string text;
    if (!in.OpenReadIn(temp, kListName) || !in.Size(&size) || size > kMaxListBytes ||
        !in.ReadToEnd(0, &text)) {
        KeepFirstError(error, in.Error());
        return false;
    }
    return ParseCopiesList(text, list);
}

bool CopiesListed(const HeldFolder& temp) {
    return temp.Look(kListName).kind != platform::EntryKind::kMissing;
}

bool ListNamesEveryDataFile(const HeldFolder& temp, const CopiesList& list) {
    return FirstDataFileFrom(temp, static_cast<unsigned>(list.lengths.size())) < 0;
}

bool WriteDeletionCopiesList(const std::string& temp, const CopiesList& list, IoError* error) {
    HeldFolder folder;
    return folder.Open(temp, error) && WriteCopiesList(folder, list, error);
}

bool ReadDeletionCopiesList(const std::string& temp, CopiesList* list, IoError* error) {
    HeldFolder folder;
    return folder.Open(temp, error) && ReadCopiesList(folder, list, error);
}

bool DeletionCopiesListed(const std::string& temp) {
    HeldFolder folder;
    return folder.Open(temp) && CopiesListed(folder);
}

}  // namespace zopt
