#pragma once
// The card's comings and goings as the main window's drive timer sees them. The file system's
// device number and UUID are kept from the arrival on, with the input folder, so that a card
// swapped for another between two tests (in one reader slot the next card gets the same device
// number, but not the same UUID), or an input folder moved elsewhere, is seen as the old card
// going away and a new one arriving.
#include <cstdint>
#include <string>

#include "platform/card_presence.h"

namespace zopt {

enum class CardChange : uint8_t {
    kNone,
    kArrival,
    kRemoval,
    kSwap,  // another card or folder while present: a removal, then an arrival
};

class CardWatch {
  public:
    // One test's answer for the input folder |folder|.
    CardChange Update(const std::string& folder, const platform::CardPresence& presence);
    bool Present() const { return present_; }
    // The folder and the device of the card last found there.
    const std::string& Folder() const { return folder_; }
    uint64_t Device() const { return device_; }

  private:
    bool present_ = false;
    uint64_t device_ = 0;
    std::string uuid_;
    std::string folder_;
};

}  // namespace zopt
