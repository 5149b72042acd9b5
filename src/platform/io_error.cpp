/*
 * Builds, words and passes on the record of a failed file operation. IoErrorOf() fills one in,
 * KeepFirstError() holds on to the first of several, and Message() turns it into one English
 * sentence from a verb for the operation, the path, the offset if known and a reason for the code.
 */
#include "platform/io_error.h"

#include <string>
#include <system_error>
#include <utility>

namespace zopt::platform {
namespace {

const char* Verb(IoOp op) {
    switch (op) {
        case IoOp::kNone:
            return "";
        case IoOp::kOpen:
            return "cannot open ";
        case IoOp::kCreate:
            return "cannot create ";
        case IoOp::kRead:
            return "cannot read ";
        case IoOp::kWrite:
            return "cannot write ";
        case IoOp::kCopy:
            return "cannot copy into ";
        case IoOp::kFlush:
            return "cannot flush ";
        case IoOp::kClose:
            return "cannot close ";
        case IoOp::kDelete:
            return "cannot delete ";
        case IoOp::kRename:
            return "cannot replace ";
        case IoOp::kFlushFolder:
            return "cannot flush the folder ";
    }
    // The switch has no default, so a compiler can warn of an IoOp left out; a value outside the
    // enum ends here.
    return "cannot use ";
}

std::string NotRegularReason(FileKind kind) {
    switch (kind) {
        case FileKind::kFolder:
            return "it is a folder, not a file";
        case FileKind::kNamedPipe:
            return "it is a named pipe, not a file";
        case FileKind::kDevice:
            return "it is a device, not a file";
        case FileKind::kLink:
            return "it is a link, not a file";
        case FileKind::kUnknown:
            break;
    }
    return "not a regular file";
}

std::string Reason(int code, FileKind kind) {
    // Our own numbers are below 0 and errno values above it, so the two cannot clash; ours must be
    // caught before the system's text is asked for.
    if (code == kErrorNotRegularFile) return NotRegularReason(kind);
    if (code == kErrorFileEnded) return "the file ends early";
    if (code == kErrorBlockDamaged) return "the block is damaged";
    if (code == kErrorCardChanged) return "the card changed since the scan";
    if (code == kErrorFileEmpty) return "the file is empty";
    if (code == kErrorCopyDiffers) return "the copy differs from its source";
    if (code == kErrorFolderChanged)
        return "the card's folder changed while the card was rewritten";
    if (code == kErrorFolderGone)
        return "the folder is no longer where it was: the card was taken out, unmounted or renamed";
    if (code == kErrorFolderMoved) return "the folder was moved away from its path";
    if (code == kErrorSameFile) return "it is the file being read, under another name";
    // The category's message is the system's text and, unlike strerror, safe on any thread.
    return std::system_category().message(code);
}

}  // namespace

std::string IoError::Message() const {
    if (!Failed()) return std::string();
    std::string where = path;
    // Offset 0 is a real place; only a negative one means the whole file. A read that ends early
    // at 4096 gives "cannot read /x/y.mp4 at offset 4096: the file ends early".
    if (offset >= 0) where += " at offset " + std::to_string(offset);
    return Verb(op) + where + ": " + Reason(code, kind);
}

// The offset stays at -1; a caller that knows the place sets it afterwards.
IoError IoErrorOf(IoOp op, int code, std::string path, FileKind kind) {
    IoError e;
    e.op = op;
    e.code = code;
    e.path = std::move(path);
    e.kind = kind;
    return e;
}

void KeepFirstError(IoError* out, const IoError& error) {
    if (out && !out->Failed() && error.Failed()) *out = error;
}

}  // namespace zopt::platform
