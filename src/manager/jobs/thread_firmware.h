#pragma once
// The firmware thread: lists the firmware files of the manager's folder and of the card, and
// copies one in either direction, so that a slow card never blocks the window. The window asks
// through three requests, taken only while the lists are up to date and no request waits, and
// takes each new set of lists over on its card timer.
//
// The thread sleeps until the window wakes it: a request or a switch of the listing does. A
// request is a JobSlot with the request's kind and file beside it; the window sets both, the
// thread takes both, each pair under one lock.
//
// Threads: every public operation on the window's thread; the listings and copies run on the
// thread's own.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "manager/jobs/job_runner.h"
#include "manager/jobs/job_slot.h"
#include "platform/io_error.h"

namespace zopt {

// One listing of both folders, handed to the window as a copy.
struct FirmwareLists {
    std::vector<std::string> DiskNames;     // firmware files of the manager's folder, sorted
    std::vector<std::string> DiskVersions;  // the version of each, same order
    std::vector<std::string> CardNames;     // firmware files of the card folder, sorted
    std::vector<std::string> CardVersions;
    // Failed() when the copy asked for before this listing failed: why, with the path.
    platform::IoError CopyError;
};

class TThreadFirmware {
  public:
    struct Options {
        // The manager's folder; empty: the current folder when the thread is made.
        std::string programFolder;
        // Tells the card folder at every listing and copy, so that a changed card folder counts
        // from the next one on; empty: no card folder.
        std::function<std::string()> cardFolder;
    };

    // Starts the thread at once.
    TThreadFirmware();
    explicit TThreadFirmware(Options options);
    // Terminate() and WaitFor().
    ~TThreadFirmware();
    TThreadFirmware(const TThreadFirmware&) = delete;
    TThreadFirmware& operator=(const TThreadFirmware&) = delete;

    // Tells the thread to end; a listing or copy under way is finished first.
    void Terminate();
    void WaitFor();

    // Set while the card is present; the thread lists the folders only then. Switching it on
    // starts a listing at once.
    void SetListingOn(bool on);
    bool ListingOn() const { return FListingOn.load(std::memory_order_acquire); }

    // Each request is taken only while the lists are up to date and no request waits; otherwise
    // it is dropped and the result is false.
    bool RequestRefresh();
    // Puts entry |index| of the disk list onto the card, then deletes the card's other firmware.
    bool RequestCopyToCard(int32_t index);
    // Copies entry |index| of the card list into the manager's folder.
    bool RequestCopyFromCard(int32_t index);

    // True when a new listing is there: it is copied into |lists| and counts as taken.
    bool TakeListsChanged(FirmwareLists* lists);

    const std::string& ProgramFolder() const { return programFolder_; }
    // The lists are up to date and a request is taken: none waits or runs. A request asked for
    // while a listing still ran would otherwise find the thread "ready" and be dropped.
    bool Ready() const { return FReady.load(std::memory_order_acquire) && !request_.Requested(); }

  private:
    enum class RequestKind : uint8_t { kRefresh, kCopyToCard, kCopyFromCard };
    struct FirmwareRequest {
        RequestKind kind = RequestKind::kRefresh;
        // Into the disk list for a copy to the card, into the card list for one from it.
        int32_t index = 0;
    };

    bool Request(FirmwareRequest request);
    // Serves a waiting request, then lists the folders if the listing is on; false when there
    // was nothing to do.
    bool Pass();
    void ListFolders();
    void RunRequest(const FirmwareRequest& request);
    std::string CardFolder() const;

    const std::string programFolder_;
    const std::function<std::string()> cardFolder_;

    std::atomic<bool> FListingOn{false};
    std::atomic<bool> FReady{false};
    RequestFlag FRequest{kRequestNone};
    // Copies cannot be cancelled: the slot carries the request byte alone.
    JobSlot request_{FRequest, JobSlot::EarlyCancel::kKept};
    std::mutex requestMutex_;
    FirmwareRequest requestInput_;  // guarded by requestMutex_

    // The names of the last listing, as the copies use them; the thread's own.
    std::vector<std::string> FDiskNames;
    std::vector<std::string> FCardNames;

    // The hand-over to the window: the thread replaces the lists and the window copies them, each
    // under the lock, so that a copy never meets a half-made list.
    std::mutex listsMutex_;
    FirmwareLists lists_;          // guarded by listsMutex_
    bool FListsChanged = false;    // guarded by listsMutex_
    platform::IoError copyError_;  // guarded by listsMutex_: waits for the next listing

    JobRunner runner_;
};

// The one firmware thread of the run, made and ended by the manager's entry.
extern TThreadFirmware* ThreadFirmware;

}  // namespace zopt
