#pragma once
// Whether the card is there, as the manager sees it through the input folder: the folder exists as
// a folder and its file system answers a size query. The file system's device number is kept from
// the arrival on, so that a card swapped for another between two tests, or an input folder moved
// elsewhere, is seen as the old card going away and a new one arriving.
#include <cstdint>
#include <functional>
#include <string>

namespace zopt {

struct CardProbe {
    bool ready = false;
    uint64_t device = 0;  // the file system's device number, when ready
};

// Tests the input folder of drive index |drive| (below 0: no card, nothing is looked at).
CardProbe IsDriveReady(int8_t drive, const std::string& folder);

enum class CardChange : uint8_t {
    kNone,
    kArrival,
    kRemoval,
    kSwap,  // another card or folder while present: a removal, then an arrival
};

class CardWatch {
  public:
    using Probe = std::function<CardProbe(int8_t drive, const std::string& folder)>;
    explicit CardWatch(Probe probe = IsDriveReady);

    // One test with the drive index and input folder that the settings hold now.
    CardChange Test(int8_t drive, const std::string& folder);
    bool Present() const { return present_; }

  private:
    Probe probe_;
    bool present_ = false;
    uint64_t device_ = 0;
    std::string folder_;
};

}  // namespace zopt
