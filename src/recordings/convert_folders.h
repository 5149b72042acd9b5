#pragma once
// The two folders a conversion works in, held from its start to its end: the card folder, whose
// data files it reads and whose blocks it marks, and the output folder, where it makes, flushes
// and removes its parts. A card unmounted under a running conversion leaves its mount point, and
// another card (of the same recorder, numbering its recordings from 1 again) or another stick
// may be mounted there; by path the conversion would go on in whichever is there now. Through the
// descriptors it stays with the folders it began with, and asks whether their paths still name
// them before a part counts, before each mark and before it says that it finished.
#include <string>

#include "platform/folder_guard.h"
#include "platform/held_folder.h"
#include "platform/io_error.h"

namespace zopt {

class ConvertFolders {
  public:
    // Holds the card folder (with its lock, so that no other deletion rewrites a block between
    // the reading of a mark and its writing) and opens the output folder. False with |*error|
    // told when either does not open or another job holds the card.
    bool Hold(const std::string& cardFolder, const std::string& outFolder,
              platform::IoError* error);

    // Whether the card folder's path still names the folder held, on the volume it lay on at
    // the start: false once the card was taken out, unmounted or exchanged.
    bool CardStillThere() const;
    // Whether the output folder's path still names the folder held.
    bool OutputStillThere() const { return output_.StillNamed(); }

    const platform::HeldFolder& Card() const { return card_; }
    platform::HeldFolder& Output() { return output_; }
    const platform::HeldFolder& Output() const { return output_; }

  private:
    platform::HeldFolder card_;
    platform::HeldFolder output_;
    platform::VolumeId cardVolume_;
};

}  // namespace zopt
