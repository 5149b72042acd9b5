#pragma once
// How a conversion ended, beyond its result: what the user must be told so that no file passes
// for more than it holds, and no file is looked for under a name it did not get.
#include <string>
#include <vector>

#include "platform/io_error.h"

namespace zopt {

// An output file removed as it could not be written whole; |removal| tells why it could not be
// removed either, when it could not.
struct RemovedFile {
    std::string path;
    platform::IoError removal;
};

struct ConvertOutcome {
    // The first file operation that failed the conversion, or, with a true result, a GPX track
    // that did not reach the disk while the conversion went on.
    platform::IoError failure;
    // The failed record's last part, closed as a complete MP4 file with the frames read before
    // the failure: it holds the record only in part. Empty when no part was open.
    std::string partialPart;
    // A part that could not be closed as a complete MP4 file (a write or its close failed): it is
    // removed, so that no file without its index lies under a part's name. |removal| tells why
    // it could not be removed, when it could not.
    std::string removedPart;
    platform::IoError removal;
    // The GPX tracks that could not be written whole: each is removed as such a part is, while
    // the conversion goes on without it.
    std::vector<RemovedFile> removedTracks;
    // The MP4 files of the parts whose name from the mask was taken in the output folder, by an
    // earlier conversion's file or this one's: each part took the next free name, the mask's name
    // with "_1", "_2" after it, and its GPX track the same.
    std::vector<std::string> renamedParts;
    // The first converted mark that did not reach the card; the files of the records concerned
    // are complete.
    platform::IoError markFailure;
    // The output folder's path no longer named the folder the conversion wrote in when it ended
    // (a drive taken out and another mounted in its place, a folder renamed): its files are not
    // where the user looks for them, and nothing was removed through that path. The files it
    // could not remove are told in |removedPart| and |removedTracks|.
    platform::IoError outputGone;
};

}  // namespace zopt
