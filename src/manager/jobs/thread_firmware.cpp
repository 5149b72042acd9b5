/*
 * Keeps the disk and card firmware lists fresh on a thread of its own and hands copies of them to
 * the window. Pass() is the thread's step: it takes a waiting request, carries it out, then
 * relists both folders while the listing is on. FReady is the gate of this cycle: false until a
 * listing ends, then true until the thread takes a request. Requests cross under requestMutex_,
 * lists and copy failures under listsMutex_, and a failure travels with the listing that follows
 * the copy.
 */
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

// runner_ is declared last in the class, so the members that Pass() uses are built before it.
TThreadFirmware::TThreadFirmware(Options options)
    : programFolder_(DefaultProgramFolder(options.programFolder)),
      cardFolder_(std::move(options.cardFolder)),
      runner_([this] { return Pass(); }, JobRunner::Options{}) {}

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

void TThreadFirmware::SetListingOn(bool on) {
    FListingOn.store(on, std::memory_order_release);
    if (on) runner_.Wake();
}

bool TThreadFirmware::RequestRefresh() {
    return Request({RequestKind::kRefresh, 0});
}

bool TThreadFirmware::RequestCopyToCard(int32_t index) {
    return Request({RequestKind::kCopyToCard, index});
}

bool TThreadFirmware::RequestCopyFromCard(int32_t index) {
    return Request({RequestKind::kCopyFromCard, index});
}

bool TThreadFirmware::Request(FirmwareRequest request) {
    // An index counts entries of the last listing, so nothing is accepted before the first listing
    // or while a taken request may be making the lists stale.
    if (!FReady.load(std::memory_order_acquire)) return false;
    {
        std::lock_guard<std::mutex> lock(requestMutex_);
        if (request_.Requested()) return false;
        // Stored under the lock in which the thread takes the request, so the kind and index it
        // reads belong to that request.
        requestInput_ = request;
        if (!request_.Ask()) return false;
    }
    runner_.Wake();
    return true;
}

bool TThreadFirmware::TakeListsChanged(FirmwareLists* lists) {
    std::lock_guard<std::mutex> lock(listsMutex_);
    if (!FListsChanged) return false;
    FListsChanged = false;
    *lists = lists_;
    // Cleared once handed over, or ListFolders() would carry the same failure into the next
    // listing and report it twice.
    lists_.CopyError = {};
    return true;
}

std::string TThreadFirmware::CardFolder() const {
    return cardFolder_ ? cardFolder_() : std::string();
}

bool TThreadFirmware::Pass() {
    if (FReady.load(std::memory_order_acquire)) {
        // Waiting: only a request moves the thread on, also after the listing was switched off.
        FirmwareRequest request;
        {
            std::lock_guard<std::mutex> lock(requestMutex_);
            if (!request_.Take()) return false;
            request = requestInput_;
        }
        // Must come before Finish(): with the request cleared and FReady still true, the window
        // could ask with an index into lists the copy has just outdated.
        FReady.store(false, std::memory_order_release);
        RunRequest(request);
        // Not ready until the next listing: the window's next request is dropped until then.
        request_.Finish();
    }
    // Off until the window switches the listing on, which wakes the thread.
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

void TThreadFirmware::RunRequest(const FirmwareRequest& request) {
    const int32_t index = request.index;
    platform::IoError error;
    bool ok = true;
    if (request.kind == RequestKind::kCopyFromCard) {
        // An index outside the list copies nothing and leaves ok true, so no failure is reported.
        if (index >= 0 && static_cast<size_t>(index) < FCardNames.size())
            ok = CopyFirmware(CardFolder(), programFolder_, FCardNames[index], &error);
    } else if (request.kind == RequestKind::kCopyToCard) {
        if (index >= 0 && static_cast<size_t>(index) < FDiskNames.size())
            ok = ReplaceCardFirmware(programFolder_, CardFolder(), FDiskNames[index], &error);
    }
    if (!ok) {
        std::lock_guard<std::mutex> lock(listsMutex_);
        copyError_ = std::move(error);
    }
}

}  // namespace zopt
