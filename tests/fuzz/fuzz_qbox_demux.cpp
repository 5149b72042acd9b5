// Arbitrary block payloads through the qbox demultiplexer, as the conversion hands them over: the
// input is cut into 128 KiB blocks whose payloads are walked box by box and fed in order. The
// parts go into a temporary folder.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "recordings/card_format.h"
#include "recordings/qbox_demux.h"

namespace {

const std::string& Folder() {
    static const std::string folder = [] {
        char name[] = "/tmp/fuzz_qbox_demux.XXXXXX";
        const char* made = ::mkdtemp(name);
        if (made == nullptr) std::abort();
        return std::string(made);
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<uint8_t> block(zopt::kBlockSize);
    const std::string mp4 = Folder() + "/part.mp4";
    const std::string gpx = Folder() + "/part.gpx";
    // The first byte picks a frame period, so that both stand-in and odd periods are tried.
    uint32_t period = size > 0 ? 1 + data[0] * 100u : 3600;
    // The writers create their files new: the part of the input before goes first.
    ::unlink(mp4.c_str());
    ::unlink(gpx.c_str());
    zopt::QboxDemux demux;
    if (!demux.QboxBegin(mp4, gpx, 5, period)) return 0;
    const size_t payload = zopt::kPayloadEnd - zopt::kPayloadStart;
    for (size_t at = size > 0 ? 1 : 0; at < size; at += payload) {
        std::memset(block.data(), 0xFF, block.size());
        size_t n = size - at < payload ? size - at : payload;
        std::memcpy(block.data() + zopt::kPayloadStart, data + at, n);
        zopt::PayloadWalker walker(block.data());
        const uint8_t* box;
        uint32_t boxSize;
        while (walker.Next(&box, &boxSize)) demux.QboxFeed(box, boxSize);
        // A box handed over with fewer bytes than its size field claims must be refused too.
        if (n >= 8) demux.QboxFeed(data + at, static_cast<uint32_t>(n < 64 ? n : 64));
    }
    demux.QboxEnd();
    return 0;
}
