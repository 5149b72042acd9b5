#pragma once
// The card's volume as the main window sees it: present or not, FAT32 or not, and formatting it.
// The window holds one CardVolumes and its tests hand it a fake; the system implementation speaks
// to the disk service over D-Bus.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/card_presence.h"

namespace zopt::platform {

// The codes the window chooses its message by.
enum class FormatResult : int {
    kFormatted = 0,
    // The user dismissed the system's authorisation prompt. The window's own Yes/No question
    // comes before FormatDrive and is not asked here.
    kCancelled = 1,
    // No block device holds the folder, card_drive is below 0, or the folder is not the root of
    // its file system (formatting would take more than the folder the user chose).
    kNoDrive = 2,
    // Refused (fixed disk, system device) or failed on the way.
    kFailed = 3,
};

// Why a format did not happen or did not end well; the window words it in its own language.
enum class FormatFault : uint8_t {
    kNone,              // formatted, or dismissed by the user
    kNoCardFolder,      // no card folder, or card_drive below 0
    kNotTopFolder,      // |folder| is not the top folder of its file system
    kNoBlockDevice,     // no block device holds |folder|
    kSystemDevice,      // |folder| is on a system device
    kNotRemovable,      // |folder| is not on removable media
    kNoFileSystem,      // |folder| is on a device without a file system
    kNoMessageBus,      // the message bus cannot be reached (|detail|: the bus's error)
    kDiskService,       // the disk service could not be asked (|service| tells how it failed)
    kUnexpectedAnswer,  // the disk service answered in a form not understood (|detail|: its form)
    kUnmountFailed,     // the card could not be unmounted (|service|, |detail|)
    kFormatFailed,      // the format itself failed (|service|, |detail|)
    kMountFailed,       // formatted, but not mounted again (|service|, |detail|)
};

// How the disk service failed a request, for the faults that come from it: the window words the
// first three itself, and gives the service's reason only for a refusal.
enum class ServiceFailure : uint8_t {
    kRefused,     // it answered with an error of its own (|detail|: its reason)
    kNotRunning,  // the message bus answered that no disk service runs, or could not start one
    kNoAnswer,    // it did not answer in time
};

struct FormatOutcome {
    // A constructor rather than an aggregate: most outcomes name only their first fields.
    FormatOutcome(FormatResult r = FormatResult::kFailed, FormatFault f = FormatFault::kNone,
                  std::string where = {}, std::string words = {})
        : result(r), fault(f), folder(std::move(where)), detail(std::move(words)) {}

    FormatResult result = FormatResult::kFailed;
    FormatFault fault = FormatFault::kNone;
    std::string folder;  // the folder the fault concerns, for the faults that name one
    std::string detail;  // the system's or the service's own words, as they come
    ServiceFailure service = ServiceFailure::kRefused;
    // The format was begun and did not end as asked: the card may no longer hold what it held.
    bool cardMayHaveChanged = false;
};

class CardVolumes {
  public:
    virtual ~CardVolumes() = default;

    virtual CardPresence IsDriveReady(int cardDrive, const std::string& inputFolder) = 0;
    // True when the file system that holds the folder is FAT32; false when card_drive is below 0
    // or the device cannot be told.
    virtual bool IsFat32Drive(int cardDrive, const std::string& inputFolder) = 0;
    // Unmounts the file system that holds the folder, formats its device as FAT32 keeping the
    // label, and mounts it again. Blocks the caller until done (bounded by timeouts); the window
    // calls it on the main thread, as it did the system's format dialog.
    virtual FormatOutcome FormatDrive(int cardDrive, const std::string& inputFolder) = 0;
};

// The implementation over the system bus's disk service. It falls back to reading the boot
// sector when that service is not there (IsFat32Drive) and then refuses to format (kFailed).
std::unique_ptr<CardVolumes> MakeSystemCardVolumes();

}  // namespace zopt::platform
