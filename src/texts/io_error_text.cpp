/*
 * Composes the user's sentence for a failed file operation from texts of the current language.
 * IoErrorText takes a verb text for the operation, puts the path into it, with the offset when
 * there is one, and adds the reason after a colon. The reason is sought in order: the program's
 * own codes, then the errno values a person is likely to meet, then the system's own message. The
 * functions keep no state; the language chosen through LangSelect decides the wording, so the same
 * error can read differently after a switch.
 */
#include "texts/io_error_text.h"

#include <cerrno>
#include <string>
#include <system_error>

#include "texts/languages.h"
#include "texts/text_names.h"

namespace zopt {
namespace {

// LangFill puts the path where the text has %1, so a verb text without it would drop the path from
// the sentence. The switch has no default, which lets a compiler that warns about unhandled enum
// values point at a new IoOp; until it has a case it reads as kCannotUse, like kNone.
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

// Says what was found where a file was expected; a kind without a case gets the general text, as
// kUnknown does.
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

// The system's reasons that a person meets with cards, folders and files, in the window's
// language; kNone for a code nobody expects here.
TextId SystemReasonText(int code) {
    switch (code) {
        case ENOENT:
            return Text::kNoSuchFileOrFolder;
        case EACCES:
            return Text::kPermissionDenied;
        case EPERM:
            return Text::kTheOperationIsNotPermitted;
        case EROFS:
            return Text::kTheFileSystemIsReadOnly;
        case ENOSPC:
            return Text::kNoSpaceLeftOnTheDevice;
        case EDQUOT:
            return Text::kTheDiskQuotaIsUsedUp;
        case ENAMETOOLONG:
            return Text::kTheFileNameIsTooLong;
        case EIO:
            return Text::kInputOutputError;
        case ENODEV:
        case ENXIO:
        case ESHUTDOWN:
            // A card reader pulled out mid-job answers with any of these.
            return Text::kTheDeviceIsGone;
        case ENOMEDIUM:
            return Text::kThereIsNoMediumInTheDrive;
        case EEXIST:
            return Text::kTheFileAlreadyExists;
        case ENOTDIR:
            return Text::kAPartOfThePathIsNotAFolder;
        case EISDIR:
            return Text::kItIsAFolderNotAFile;
        case EBUSY:
            return Text::kTheDeviceOrTheFileIsBusy;
        case ETXTBSY:
            return Text::kTheFileIsInUseByARunning;
        case EMFILE:
        case ENFILE:
            return Text::kTooManyOpenFiles;
        case ENOMEM:
            return Text::kNotEnoughMemory;
        case ELOOP:
            return Text::kTooManyLinksInThePath;
        case EXDEV:
            return Text::kTheFilesAreOnDifferentFile;
        case EFBIG:
            return Text::kTheFileIsTooLarge;
        case EINVAL:
        // On Linux ENOTSUP has the same value as EOPNOTSUPP, so it lands here too, and a case of
        // its own would not compile.
        case EOPNOTSUPP:
            // What a file system refuses by its kind (FAT and a flush of a folder, say).
            return Text::kTheFileSystemDoesNotAllow;
        case ETIMEDOUT:
            return Text::kTheDeviceDidNotAnswerIn;
        case ENOTEMPTY:
            return Text::kTheFolderIsNotEmpty;
        default:
            break;
    }
    return Text::kNone;
}

// The program's own codes share the code field with errno values and are tried first, so they must
// stay distinct from them. The kind matters only for kErrorNotRegularFile.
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
            break;
    }
    // EINTR, for example, has no case above, so it comes back as kNone and goes on to the system's
    // string.
    if (const TextId reason = SystemReasonText(error.code); reason != Text::kNone)
        return LangText(reason);
    // A code nobody expects: the system's own string, as the system gives it.
    return std::system_category().message(error.code);
}

}  // namespace

std::string IoErrorText(const platform::IoError& error) {
    if (!error.Failed()) return std::string();
    std::string where = error.path;
    // A negative offset means there is none to tell; 0 is a real offset. LangFill builds a
    // separate string, so where can be both its input and the target.
    if (error.offset >= 0)
        where = LangFill(Text::kPathAtOffset, {where, std::to_string(error.offset)});
    // The path goes in as a value and LangFill does not scan what it inserts, so a folder named
    // "100%1" is shown unchanged.
    return LangFill(VerbText(error.op), {where}) + ": " + ReasonText(error);
}

}  // namespace zopt
