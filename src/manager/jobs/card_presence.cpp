/*
 * Probes whether a folder exists and its file system answers, and turns successive probes into
 * arrival, removal and swap events by comparing each with the state kept from the one before.
 */
#include "manager/jobs/card_presence.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <utility>

namespace zopt {

CardProbe IsDriveReady(int8_t drive, const std::string& folder) {
    CardProbe probe;
    if (drive < 0 || folder.empty()) return probe;
    struct stat info {};
    struct statvfs volume {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return probe;
    if (::statvfs(folder.c_str(), &volume) != 0) return probe;
    probe.ready = true;
    probe.device = static_cast<uint64_t>(info.st_dev);
    return probe;
}

CardWatch::CardWatch(Probe probe) : probe_(std::move(probe)) {}

CardChange CardWatch::Test(int8_t drive, const std::string& folder) {
    const CardProbe probe = drive >= 0 ? probe_(drive, folder) : CardProbe{};
    if (!probe.ready) {
        if (!present_) return CardChange::kNone;
        present_ = false;
        return CardChange::kRemoval;
    }
    // A removal leaves the old device and folder stored, so present_ must be checked as well: the
    // same card coming back then counts as an arrival, not as no change.
    const bool same = present_ && probe.device == device_ && folder == folder_;
    const bool was = present_;
    present_ = true;
    device_ = probe.device;
    folder_ = folder;
    if (same) return CardChange::kNone;
    return was ? CardChange::kSwap : CardChange::kArrival;
}

}  // namespace zopt
