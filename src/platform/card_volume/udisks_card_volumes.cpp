#include "platform/card_volume/udisks_card_volumes.h"

#include <sys/stat.h>

#include <QVariantMap>

#include "platform/card_volume/udisks_bus.h"
#include "platform/folders.h"
#include "platform/vfat_probe.h"

namespace zopt::platform {
namespace {

const QString kBlock = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString kFilesystem = QStringLiteral("org.freedesktop.UDisks2.Filesystem");

bool DeviceOf(const std::string& folder, uint64_t* device) {
    struct stat st {};
    if (folder.empty() || ::stat(folder.c_str(), &st) != 0) return false;
    *device = static_cast<uint64_t>(st.st_dev);
    return true;
}

// The user closed the password prompt, or the service was not allowed to show one.
bool IsDismissal(const QString& errorName) {
    return errorName == QLatin1String("org.freedesktop.UDisks2.Error.NotAuthorizedDismissed") ||
           errorName == QLatin1String("org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain") ||
           errorName == QLatin1String("org.freedesktop.UDisks2.Error.Cancelled");
}

FormatOutcome Failed(FormatResult result, FormatFault fault, std::string folder = {},
                     std::string detail = {}) {
    return FormatOutcome{result, fault, std::move(folder), std::move(detail)};
}

FormatOutcome FromCall(const CallOutcome& call, FormatFault fault) {
    if (IsDismissal(call.errorName))
        return Failed(FormatResult::kCancelled, FormatFault::kNone, {}, call.detail);
    FormatOutcome outcome = Failed(FormatResult::kFailed, fault, {}, call.detail);
    outcome.service = call.service;
    return outcome;
}

FormatFault FaultOf(Unreachable why) {
    switch (why) {
        case Unreachable::kNoMessageBus:
            return FormatFault::kNoMessageBus;
        case Unreachable::kNoAnswer:
            return FormatFault::kDiskService;
        case Unreachable::kUnexpectedAnswer:
            break;
    }
    return FormatFault::kUnexpectedAnswer;
}

}  // namespace

UdisksCardVolumes::UdisksCardVolumes(UdisksOptions options)
    : options_(std::move(options)), bus_(std::make_unique<UdisksBus>(options_.busAddress)) {}

UdisksCardVolumes::~UdisksCardVolumes() = default;

CardPresence UdisksCardVolumes::IsDriveReady(int cardDrive, const std::string& inputFolder) {
    return platform::IsDriveReady(cardDrive, inputFolder);
}

bool UdisksCardVolumes::IsFat32Drive(int cardDrive, const std::string& inputFolder) {
    uint64_t device = 0;
    if (cardDrive < 0 || !DeviceOf(inputFolder, &device)) return false;
    BlockLookup lookup = bus_->FindBlock(device, options_.queryTimeoutMs);
    if (lookup.status == LookupStatus::kUnreachable) return IsFat32ByFileSystem(inputFolder);
    return lookup.status == LookupStatus::kFound && lookup.block.idType == QLatin1String("vfat") &&
           lookup.block.idVersion == QLatin1String("FAT32");
}

FormatOutcome UdisksCardVolumes::FormatDrive(int cardDrive, const std::string& inputFolder) {
    uint64_t device = 0;
    if (cardDrive < 0 || !DeviceOf(inputFolder, &device)) {
        return Failed(FormatResult::kNoDrive, FormatFault::kNoCardFolder);
    }
    // Formatting takes the whole file system, not just the folder the user chose.
    if (!IsMountPoint(inputFolder)) {
        return Failed(FormatResult::kNoDrive, FormatFault::kNotTopFolder, inputFolder);
    }
    BlockLookup lookup = bus_->FindBlock(device, options_.queryTimeoutMs);
    if (lookup.status == LookupStatus::kUnreachable) {
        FormatOutcome outcome =
            Failed(FormatResult::kFailed, FaultOf(lookup.why), {}, lookup.detail);
        outcome.service = lookup.service;
        return outcome;
    }
    if (lookup.status == LookupStatus::kNoDevice) {
        return Failed(FormatResult::kNoDrive, FormatFault::kNoBlockDevice, inputFolder);
    }
    const UdisksBlock& block = lookup.block;
    if (block.hintSystem) {
        return Failed(FormatResult::kFailed, FormatFault::kSystemDevice, inputFolder);
    }
    if (!block.removable) {
        return Failed(FormatResult::kFailed, FormatFault::kNotRemovable, inputFolder);
    }
    if (!block.hasFilesystem) {
        return Failed(FormatResult::kFailed, FormatFault::kNoFileSystem, inputFolder);
    }
    const int timeout = options_.changeTimeoutMs;
    CallOutcome unmount =
        bus_->Call(block.path, kFilesystem, QStringLiteral("Unmount"), {QVariantMap()}, timeout);
    if (!unmount.ok) return FromCall(unmount, FormatFault::kUnmountFailed);

    QVariantMap formatOptions;
    formatOptions.insert(QStringLiteral("label"), block.idLabel);
    // Only the file system is replaced; what the system keeps about the card (its entries in
    // the mount and encryption tables) stays as it is.
    formatOptions.insert(QStringLiteral("tear-down"), false);
    CallOutcome format = bus_->Call(block.path, kBlock, QStringLiteral("Format"),
                                    {QStringLiteral("vfat"), formatOptions}, timeout);
    // Mounted again also after a failed format, so the old file system, when it is still there,
    // comes back where the user had it.
    CallOutcome mount =
        bus_->Call(block.path, kFilesystem, QStringLiteral("Mount"), {QVariantMap()}, timeout);
    if (!format.ok) {
        FormatOutcome outcome = FromCall(format, FormatFault::kFormatFailed);
        // A dismissed prompt formatted nothing; any other failure may have come half-way.
        outcome.cardMayHaveChanged = outcome.result != FormatResult::kCancelled;
        return outcome;
    }
    if (!mount.ok) {
        FormatOutcome outcome = FromCall(mount, FormatFault::kMountFailed);
        // Formatted all the same: the prompt that was dismissed was only the mount's.
        outcome.result = FormatResult::kFailed;
        outcome.fault = FormatFault::kMountFailed;
        outcome.cardMayHaveChanged = true;
        return outcome;
    }
    return FormatOutcome{FormatResult::kFormatted, FormatFault::kNone, {}, {}};
}

}  // namespace zopt::platform
