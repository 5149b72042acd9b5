/*
 * Checks how an IoError is turned into a sentence for the window. IoErrorText joins a phrase for
 * the operation, the path with an optional offset, and a reason, each in the language chosen with
 * LangSelect, while IoError::Message() keeps the English wording for the log. The language is
 * state shared by the whole module, so each test scans a folder first, then selects an index, and
 * only then asks for the text. Expected strings are written out in full, apart from the strings
 * that the system supplies at run time.
 */
#include "texts/io_error_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "support/temp_dir.h"
#include "texts/languages.h"
#include "texts/text_names.h"

namespace zopt {
namespace {

using platform::FileKind;
using platform::IoError;
using platform::IoOp;

// The chosen language outlives a test, so the module is reset on both sides: before, to start from
// a known state, and after, to leave nothing selected for tests of other fixtures in the same
// process.
class IoErrorTextTest : public ::testing::Test {
  protected:
    IoErrorTextTest() { LangResetForTests(); }
    ~IoErrorTextTest() override { LangResetForTests(); }
};

// Every phrase of the program's own, in both built-in languages; the system's error strings stay
// as the system gives them.
TEST_F(IoErrorTextTest, EveryPhraseReadsInTheCurrentLanguage) {
    // An offset of -1 means that no position is known and the phrase leaves it out, while 0 is a
    // real position and reads "at offset 0". The kind shows in the text of the
    // kErrorNotRegularFile rows, where kUnknown falls back to "not a regular file". Rows with
    // ENOSPC stop after the colon, because their reason differs between the window and the log and
    // is added in the loop.
    struct Case {
        IoOp op;
        int code;
        FileKind kind;
        int64_t offset;
        const char* english;
        const char* russian;
    };
    // Asked of the system at run time, as its wording differs between platforms and cannot be
    // written out here.
    const std::string noSpace = std::system_category().message(ENOSPC);
    const Case cases[] = {
        {IoOp::kOpen, platform::kErrorNotRegularFile, FileKind::kFolder, -1,
         "cannot open /c/a.dat: it is a folder, not a file",
         "не удаётся открыть /c/a.dat: это папка, а не файл"},
        {IoOp::kCreate, platform::kErrorNotRegularFile, FileKind::kNamedPipe, -1,
         "cannot create /c/a.dat: it is a named pipe, not a file",
         "не удаётся создать /c/a.dat: это именованный канал, а не файл"},
        {IoOp::kOpen, platform::kErrorNotRegularFile, FileKind::kDevice, -1,
         "cannot open /c/a.dat: it is a device, not a file",
         "не удаётся открыть /c/a.dat: это устройство, а не файл"},
        {IoOp::kOpen, platform::kErrorNotRegularFile, FileKind::kUnknown, -1,
         "cannot open /c/a.dat: not a regular file",
         "не удаётся открыть /c/a.dat: это не обычный файл"},
        {IoOp::kRead, platform::kErrorFileEnded, FileKind::kUnknown, -1,
         "cannot read /c/a.dat: the file ends early",
         "не удаётся прочитать /c/a.dat: файл обрывается раньше времени"},
        {IoOp::kRead, platform::kErrorBlockDamaged, FileKind::kUnknown, 131136,
         "cannot read /c/a.dat at offset 131136: the block is damaged",
         "не удаётся прочитать /c/a.dat по смещению 131136: блок повреждён"},
        {IoOp::kRead, platform::kErrorCardChanged, FileKind::kUnknown, 0,
         "cannot read /c/a.dat at offset 0: the card changed since the scan",
         "не удаётся прочитать /c/a.dat по смещению 0: карта изменилась после сканирования"},
        {IoOp::kRead, platform::kErrorFileEmpty, FileKind::kUnknown, -1,
         "cannot read /c/a.dat: the file is empty", "не удаётся прочитать /c/a.dat: файл пуст"},
        {IoOp::kCopy, platform::kErrorCopyDiffers, FileKind::kUnknown, -1,
         "cannot copy into /c/a.dat: the copy differs from its source",
         "не удаётся скопировать в /c/a.dat: копия отличается от исходного файла"},
        {IoOp::kOpen, platform::kErrorNotRegularFile, FileKind::kLink, -1,
         "cannot open /c/a.dat: it is a link, not a file",
         "не удаётся открыть /c/a.dat: это ссылка, а не файл"},
        {IoOp::kDelete, platform::kErrorFolderChanged, FileKind::kUnknown, -1,
         "cannot delete /c/a.dat: the card's folder changed while the card was rewritten",
         "не удаётся удалить /c/a.dat: папка карты изменилась во время перезаписи карты"},
        {IoOp::kCreate, platform::kErrorSameFile, FileKind::kUnknown, -1,
         "cannot create /c/a.dat: it is the file being read, under another name",
         "не удаётся создать /c/a.dat: это тот же читаемый файл под другим именем"},
        {IoOp::kOpen, platform::kErrorFolderGone, FileKind::kUnknown, -1,
         "cannot open /c/a.dat: the folder is no longer where it was: the card was taken out, "
         "unmounted or renamed",
         "не удаётся открыть /c/a.dat: папки больше нет на прежнем месте: карту извлекли, "
         "отмонтировали или папку переименовали"},
        {IoOp::kOpen, platform::kErrorFolderMoved, FileKind::kUnknown, -1,
         "cannot open /c/a.dat: the folder was moved away from its path",
         "не удаётся открыть /c/a.dat: папка была перемещена со своего пути"},
        {IoOp::kFlush, ENOSPC, FileKind::kUnknown, -1,
         "cannot flush /c/a.dat: ", "не удаётся сбросить на носитель /c/a.dat: "},
        {IoOp::kClose, ENOSPC, FileKind::kUnknown, -1,
         "cannot close /c/a.dat: ", "не удаётся закрыть /c/a.dat: "},
        {IoOp::kDelete, ENOSPC, FileKind::kUnknown, -1,
         "cannot delete /c/a.dat: ", "не удаётся удалить /c/a.dat: "},
        {IoOp::kRename, ENOSPC, FileKind::kUnknown, -1,
         "cannot replace /c/a.dat: ", "не удаётся заменить /c/a.dat: "},
        {IoOp::kFlushFolder, ENOSPC, FileKind::kUnknown, -1,
         "cannot flush the folder /c/a.dat: ", "не удаётся сбросить на носитель папку /c/a.dat: "},
        {IoOp::kWrite, ENOSPC, FileKind::kUnknown, -1,
         "cannot write /c/a.dat: ", "не удаётся записать /c/a.dat: "},
    };
    // Scanning a folder without language files makes the built-in pair available, English at index
    // 0 and Russian at index 1. Without a scan LangSelect(1) would have no effect, and the Russian
    // checks would get English texts.
    test::TempDir noLanguageFiles;
    LangScan(noLanguageFiles.Path());
    for (const Case& c : cases) {
        IoError error{c.op, c.code, "/c/a.dat", c.offset, c.kind};
        // A system error ends with its reason in the window's language; the log keeps the
        // system's own string.
        const bool system = c.code > 0;
        LangSelect(0);
        EXPECT_EQ(IoErrorText(error),
                  std::string(c.english) + (system ? "no space left on the device" : ""))
            << c.english;
        // The English words are also those of the log's message.
        EXPECT_EQ(error.Message(), std::string(c.english) + (system ? noSpace : "")) << c.english;
        LangSelect(1);
        EXPECT_EQ(IoErrorText(error),
                  std::string(c.russian) + (system ? "на устройстве не осталось места" : ""))
            << c.english;
    }
    // A default-constructed error gives an empty string, without even the "cannot ..." part or a
    // colon.
    EXPECT_EQ(IoErrorText(IoError{}), "");
}

// The system's reasons that a card, a folder or a file give, in both languages: a Russian window
// shows no English between its words. Only a code nobody expects keeps the system's string.
TEST_F(IoErrorTextTest, SystemReasonsReadInTheWindowsLanguage) {
    // One row for each code, even where codes share a phrase: ENODEV, ENXIO and ESHUTDOWN all say
    // that the device is gone, and EMFILE and ENFILE both report too many open files. A code that
    // loses its mapping then fails on its own row.
    struct Case {
        int code;
        const char* english;
        const char* russian;
    };
    const Case cases[] = {
        {ENOENT, "no such file or folder", "нет такого файла или папки"},
        {EACCES, "permission denied", "доступ запрещён"},
        {EPERM, "the operation is not permitted", "операция не разрешена"},
        {EROFS, "the file system is read-only", "файловая система доступна только для чтения"},
        {ENOSPC, "no space left on the device", "на устройстве не осталось места"},
        {EDQUOT, "the disk quota is used up", "дисковая квота исчерпана"},
        {ENAMETOOLONG, "the file name is too long", "слишком длинное имя файла"},
        {EIO, "input/output error: the card or the disk may be damaged or taken out",
         "ошибка ввода-вывода: карта или диск могут быть повреждены или извлечены"},
        {ENODEV, "the device is gone: was the card taken out?",
         "устройство пропало: не извлечена ли карта?"},
        {ENXIO, "the device is gone: was the card taken out?",
         "устройство пропало: не извлечена ли карта?"},
        {ESHUTDOWN, "the device is gone: was the card taken out?",
         "устройство пропало: не извлечена ли карта?"},
        {ENOMEDIUM, "there is no medium in the drive", "в устройстве нет носителя"},
        {EEXIST, "the file already exists", "файл уже существует"},
        {ENOTDIR, "a part of the path is not a folder", "часть пути не является папкой"},
        {EISDIR, "it is a folder, not a file", "это папка, а не файл"},
        {EBUSY, "the device or the file is busy", "устройство или файл заняты"},
        {ETXTBSY, "the file is in use by a running program",
         "файл используется запущенной программой"},
        {EMFILE, "too many open files", "слишком много открытых файлов"},
        {ENFILE, "too many open files", "слишком много открытых файлов"},
        {ENOMEM, "not enough memory", "недостаточно памяти"},
        {ELOOP, "too many links in the path", "слишком много ссылок в пути"},
        {EXDEV, "the files are on different file systems",
         "файлы находятся в разных файловых системах"},
        {EFBIG, "the file is too large", "файл слишком велик"},
        {EINVAL, "the file system does not allow this name or operation",
         "файловая система не допускает такое имя или операцию"},
        {EOPNOTSUPP, "the file system does not allow this name or operation",
         "файловая система не допускает такое имя или операцию"},
        {ETIMEDOUT, "the device did not answer in time", "устройство не ответило вовремя"},
        {ENOTEMPTY, "the folder is not empty", "папка не пуста"},
    };
    test::TempDir noLanguageFiles;
    LangScan(noLanguageFiles.Path());
    for (const Case& c : cases) {
        // Offset and kind are left at their defaults. The expected texts have no "at offset" part,
        // so a default offset has to count as unknown.
        const IoError error{IoOp::kCreate, c.code, "/c/a.dat"};
        LangSelect(0);
        EXPECT_EQ(IoErrorText(error), std::string("cannot create /c/a.dat: ") + c.english)
            << c.english;
        // The same error object is worded again after the switch: the text is built at the time of
        // the call, not when the error is made.
        LangSelect(1);
        EXPECT_EQ(IoErrorText(error), std::string("не удаётся создать /c/a.dat: ") + c.russian)
            << c.english;
    }
    // EHOSTUNREACH stands for the codes without a phrase of their own. Only the end of the text is
    // compared, since the words before the colon still change with the language while the system's
    // string stays the same in both.
    const IoError unexpected{IoOp::kRead, EHOSTUNREACH, "/c/a.dat"};
    const std::string system = std::system_category().message(EHOSTUNREACH);
    for (int language : {0, 1}) {
        LangSelect(language);
        EXPECT_TRUE(IoErrorText(unexpected).ends_with(": " + system)) << IoErrorText(unexpected);
    }
}

// The new phrases are texts like any other: a language file words them its own way.
TEST_F(IoErrorTextTest, ALanguageFileOverridesAPhrase) {
    test::TempDir dir;
    // The STR numbers are taken from the text names, so the file keeps matching if ids are
    // renumbered. In kPathAtOffset %1 is the path and %2 the offset; in kCannotRead %1 is the path
    // phrase, already filled in.
    test::WriteFile(dir.Join("de.lng"),
                    "[LANGUAGE]\r\nNAME=Deutsch\r\n[STRINGS]\r\n"
                    "STR" +
                        std::to_string(Text::kTheBlockIsDamaged) +
                        "=der Block ist defekt\r\n"
                        "STR" +
                        std::to_string(Text::kPathAtOffset) +
                        "=%1 (Stelle %2)\r\n"
                        "STR" +
                        std::to_string(Text::kCannotRead) + "=%1 nicht lesbar\r\n");
    // A single named file is enough to replace the built-in languages, so index 0 is now the
    // German file and not English.
    LangScan(dir.Path());
    LangSelect(0);
    // Built from the inside out: path and 512 give "/c/a.dat (Stelle 512)", the operation phrase
    // makes it "/c/a.dat (Stelle 512) nicht lesbar", and the reason follows after ": ". Because
    // the translation puts the path first, this also shows that word order belongs to the language
    // file and not to the code.
    const IoError damaged{IoOp::kRead, platform::kErrorBlockDamaged, "/c/a.dat", 512};
    EXPECT_EQ(IoErrorText(damaged), "/c/a.dat (Stelle 512) nicht lesbar: der Block ist defekt");
    // A text the file lacks is the English one.
    const IoError ended{IoOp::kOpen, platform::kErrorFileEnded, "/c/a.dat"};
    EXPECT_EQ(IoErrorText(ended), "cannot open /c/a.dat: the file ends early");
}

}  // namespace
}  // namespace zopt
