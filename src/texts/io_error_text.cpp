#include "texts/io_error_text.h"

#include <string>
#include <system_error>

#include "texts/languages.h"
#include "texts/text_names.h"

namespace zopt {
namespace {

TextId VerbText(platform::IoOp op) {
    using platform::IoOp;
    switch (op) {
        case IoOp::kNone:
            break;
        case IoOp::kOpen:
            return Text::kCannotOpen;
        case IoOp::kCreate:
            return Text::kCannotCreate;
        case IoOp::kRead:
            return Text::kCannotRead;
        case IoOp::kWrite:
            return Text::kCannotWrite;
        case IoOp::kCopy:
            return Text::kCannotCopyInto;
        case IoOp::kFlush:
            return Text::kCannotFlush;
        case IoOp::kClose:
            return Text::kCannotClose;
        case IoOp::kDelete:
            return Text::kCannotDelete;
        case IoOp::kRename:
            return Text::kCannotReplace;
        case IoOp::kFlushFolder:
            return Text::kCannotFlushTheFolder;
    }
    return Text::kCannotUse;
}

TextId NotRegularText(platform::FileKind kind) {
    using platform::FileKind;
    switch (kind) {
        case FileKind::kFolder:
            return Text::kItIsAFolderNotAFile;
        case FileKind::kNamedPipe:
            return Text::kItIsANamedPipeNotAFile;
        case FileKind::kDevice:
            return Text::kItIsADeviceNotAFile;
        case FileKind::kLink:
            return Text::kItIsALinkNotAFile;
        case FileKind::kUnknown:
            break;
    }
    return Text::kNotARegularFile;
}

std::string ReasonText(const platform::IoError& error) {
    switch (error.code) {
        case platform::kErrorNotRegularFile:
            return LangText(NotRegularText(error.kind));
        case platform::kErrorFileEnded:
            return LangText(Text::kTheFileEndsEarly);
        case platform::kErrorBlockDamaged:
            return LangText(Text::kTheBlockIsDamaged);
        case platform::kErrorCardChanged:
            return LangText(Text::kTheCardChangedSinceTheScan);
        case platform::kErrorFileEmpty:
            return LangText(Text::kTheFileIsEmpty);
        case platform::kErrorCopyDiffers:
            return LangText(Text::kTheCopyDiffersFromItsSource);
        case platform::kErrorFolderChanged:
            return LangText(Text::kTheCardSFolderChangedWhile);
        case platform::kErrorSameFile:
            return LangText(Text::kItIsTheFileBeingRead);
        case platform::kErrorFolderGone:
            return LangText(Text::kTheFolderIsNoLonger);
        case platform::kErrorFolderMoved:
            return LangText(Text::kTheFolderWasMovedAway);
        default:
            // The system's own error string, as the system gives it.
            return std::system_category().message(error.code);
    }
}

}  // namespace

std::string IoErrorText(const platform::IoError& error) {
    if (!error.Failed()) return std::string();
    std::string where = error.path;
    if (error.offset >= 0)
        where = LangFill(Text::kPathAtOffset, {where, std::to_string(error.offset)});
    return LangFill(VerbText(error.op), {where}) + ": " + ReasonText(error);
}

}  // namespace zopt
