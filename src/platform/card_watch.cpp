/*
 * Turns successive presence tests into change events by comparing each with the card remembered
 * from the last successful one.
 */
#include "platform/card_watch.h"

namespace zopt {

CardChange CardWatch::Update(const std::string& folder, const platform::CardPresence& presence) {
    if (!presence.ready) {
        if (!present_) return CardChange::kNone;
        // Folder and device stay, so the accessors still describe the departed card.
        present_ = false;
        return CardChange::kRemoval;
    }
    const bool wasPresent = present_;
    const bool same =
        wasPresent && presence.device == device_ && presence.uuid == uuid_ && folder == folder_;
    present_ = true;
    device_ = presence.device;
    uuid_ = presence.uuid;
    folder_ = folder;
    if (same) return CardChange::kNone;
    return wasPresent ? CardChange::kSwap : CardChange::kArrival;
}

}  // namespace zopt
