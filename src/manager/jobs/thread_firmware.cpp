#include "manager/jobs/thread_firmware.h"

#include <utility>

#include "manager/jobs/firmware_copy.h"
#include "manager/jobs/firmware_files.h"
#include "platform/folders.h"

namespace zopt {

TThreadFirmware* ThreadFirmware = nullptr;

namespace {

std::string DefaultProgramFolder(const std::string& given) {
    return platform::WithBackslash(given.empty() ? platform::CurrentFolder() : given);
}

}  // namespace

TThreadFirmware::TThreadFirmware() : TThreadFirmware(Options{}) {}

TThreadFirmware::TThreadFirmware(Options options)
    : programFolder_(DefaultProgramFolder(options.programFolder)),
      cardFolder_(std::move(options.cardFolder)),
      runner_([this] { return Pass(); }, JobRunner::Options{.idleLook = options.pollInterval}) {}

TThreadFirmware::~TThreadFirmware() {
    Terminate();
    WaitFor();
}

void TThreadFirmware::Terminate() {
    runner_.Stop();
}

void TThreadFirmware::WaitFor() {
    runner_.Join();
}

bool TThreadFirmware::RequestRefresh() {
    return Request(false, false, 0);
}

bool TThreadFirmware::RequestCopyToCard(int32_t index) {
    return Request(true, false, index);
}

bool TThreadFirmware::RequestCopyFromCard(int32_t index) {
    return Request(false, true, index);
}

bool TThreadFirmware::Request(bool toCard, bool fromCard, int32_t index) {
    const bool taken =
        FReady.load(std::memory_order_acquire) && !FPending.load(std::memory_order_acquire);
    if (taken) {
        FFileIndex.store(index, std::memory_order_relaxed);
        FCopyToCard.store(toCard, std::memory_order_relaxed);
        FCopyFromCard.store(fromCard, std::memory_order_relaxed);
        // Last: the thread reads the fields above only after it has seen this.
        FPending.store(true, std::memory_order_release);
    }
    runner_.Wake();
    return taken;
}

bool TThreadFirmware::TakeListsChanged(FirmwareLists* lists) {
    std::lock_guard<std::mutex> lock(listsMutex_);
    if (!FListsChanged) return false;
    FListsChanged = false;
    *lists = lists_;
    lists_.CopyError = {};
    return true;
}

std::string TThreadFirmware::CardFolder() const {
    return cardFolder_ ? cardFolder_() : std::string();
}

bool TThreadFirmware::Pass() {
    if (FReady.load(std::memory_order_acquire)) {
        // Waiting: only a request moves the thread on, also after the listing was switched off.
        if (!FPending.load(std::memory_order_acquire)) return false;
        FPending.store(false, std::memory_order_relaxed);
        FReady.store(false, std::memory_order_release);
        RunRequest();
    }
    // Off until the window switches the listing on; a request or the next look finds it then.
    if (!FListingOn.load(std::memory_order_acquire)) return false;
    ListFolders();
    return true;
}

void TThreadFirmware::ListFolders() {
    FDiskNames = ScanFirmware(programFolder_);
    FCardNames = ScanFirmware(CardFolder());
    FirmwareLists fresh;
    fresh.DiskNames = FDiskNames;
    fresh.DiskVersions = FirmwareVersionList(FDiskNames);
    fresh.CardNames = FCardNames;
    fresh.CardVersions = FirmwareVersionList(FCardNames);
    {
        std::lock_guard<std::mutex> lock(listsMutex_);
        fresh.CopyError = std::move(copyError_);
        copyError_ = {};
        // A failure the window has not taken yet is not lost under a newer listing.
        if (!fresh.CopyError.Failed()) fresh.CopyError = std::move(lists_.CopyError);
        lists_ = std::move(fresh);
        // Ready before the lists are offered: a window that has taken them may ask at once.
        FReady.store(true, std::memory_order_release);
        FListsChanged = true;
    }
}

void TThreadFirmware::RunRequest() {
    const int32_t index = FFileIndex.load(std::memory_order_relaxed);
    platform::IoError error;
    bool ok = true;
    if (FCopyFromCard.load(std::memory_order_relaxed)) {
        if (index >= 0 && static_cast<size_t>(index) < FCardNames.size())
            ok = CopyFirmware(CardFolder(), programFolder_, FCardNames[index], &error);
    } else if (FCopyToCard.load(std::memory_order_relaxed)) {
        if (index >= 0 && static_cast<size_t>(index) < FDiskNames.size())
            ok = ReplaceCardFirmware(programFolder_, CardFolder(), FDiskNames[index], &error);
    }
    if (!ok) {
        std::lock_guard<std::mutex> lock(listsMutex_);
        copyError_ = std::move(error);
    }
}

}  // namespace zopt
