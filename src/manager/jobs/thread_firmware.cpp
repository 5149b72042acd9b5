#include "manager/jobs/thread_firmware.h"

#include <utility>

#include "manager/jobs/firmware_copy.h"
#include "manager/jobs/firmware_files.h"
#include "platform/folders.h"
#include "settings/program_settings.h"

namespace zopt {

TThreadFirmware* ThreadFirmware = nullptr;

namespace {

std::string DefaultProgramFolder(const std::string& given) {
    return WithBackslash(given.empty() ? platform::CurrentFolder() : given);
}

}  // namespace

TThreadFirmware::TThreadFirmware() : TThreadFirmware(Options{}) {}

TThreadFirmware::TThreadFirmware(Options options)
    : programFolder_(DefaultProgramFolder(options.programFolder)),
      cardFolder_(std::move(options.cardFolder)),
      pollInterval_(options.pollInterval),
      thread_([this] { Execute(); }) {}

TThreadFirmware::~TThreadFirmware() {
    Terminate();
    WaitFor();
}

void TThreadFirmware::Terminate() {
    {
        std::lock_guard<std::mutex> lock(waitMutex_);
        terminated_ = true;
    }
    wake_.notify_all();
}

void TThreadFirmware::WaitFor() {
    if (thread_.joinable()) thread_.join();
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
    if (!FReady.load(std::memory_order_acquire) || FPending.load(std::memory_order_acquire))
        return false;
    FFileIndex.store(index, std::memory_order_relaxed);
    FCopyToCard.store(toCard, std::memory_order_relaxed);
    FCopyFromCard.store(fromCard, std::memory_order_relaxed);
    // Last: the thread reads the fields above only after it has seen this.
    FPending.store(true, std::memory_order_release);
    return true;
}

bool TThreadFirmware::TakeListsChanged(FirmwareLists* lists) {
    std::lock_guard<std::mutex> lock(listsMutex_);
    if (!FListsChanged) return false;
    FListsChanged = false;
    *lists = lists_;
    lists_.CopyError.clear();
    return true;
}

std::string TThreadFirmware::CardFolder() const {
    if (cardFolder_) return cardFolder_();
    return Ini ? Ini->InPath() : std::string();
}

bool TThreadFirmware::Sleep() {
    std::unique_lock<std::mutex> lock(waitMutex_);
    return !wake_.wait_for(lock, pollInterval_, [this] { return terminated_.load(); });
}

void TThreadFirmware::Execute() {
    while (!terminated_) {
        if (FListingOn.load(std::memory_order_acquire)) ListFolders();
        if (!Sleep()) return;
        if (!FReady.load(std::memory_order_acquire)) continue;
        while (!FPending.load(std::memory_order_acquire)) {
            if (!Sleep()) return;
        }
        FPending.store(false, std::memory_order_relaxed);
        FReady.store(false, std::memory_order_release);
        RunRequest();
    }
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
        copyError_.clear();
        // A failure the window has not taken yet is not lost under a newer listing.
        if (fresh.CopyError.empty()) fresh.CopyError = std::move(lists_.CopyError);
        lists_ = std::move(fresh);
        // Ready before the lists are offered: a window that has taken them may ask at once.
        FReady.store(true, std::memory_order_release);
        FListsChanged = true;
    }
}

void TThreadFirmware::RunRequest() {
    const int32_t index = FFileIndex.load(std::memory_order_relaxed);
    std::string error;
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
