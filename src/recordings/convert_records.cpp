#include "recordings/convert_records.h"

#include "platform/file.h"
#include "recordings/card_format.h"
#include "recordings/convert_folders.h"
#include "recordings/copies_job.h"
#include "recordings/record_converter.h"
#include "settings/program_settings.h"

namespace zopt {

bool MarkRecordConverted(const platform::HeldFolder& card, RecordInfo& record,
                         const BlockMark& first, platform::IoError* error) {
    platform::File file;
    if (!file.OpenReadWriteIn(card, DataFileName(std::string(), record.FirstPos.File))) {
        platform::KeepFirstError(error, file.Error());
        return false;
    }
    const uint64_t offset = record.FirstPos.Offset;
    uint8_t header[kBlockHeaderSize];
    if (!file.ReadFull(offset, header, sizeof header)) {
        platform::KeepFirstError(error, file.Error());
        return false;
    }
    // The block must still be this record's: a header changed since the scan is left alone. The
    // ID alone does not tell: another card of the same recorder, or the card recorded on since,
    // numbers its recordings from 1 again.
    if (!IsBlockHeaderValid(header)) return false;
    const BlockHeader block = ParseBlockHeader(header);
    if (block.RecordId != record.Id || !(BlockMarkOf(block) == first)) return false;
    if ((header[kHeaderFlagsOffset] & kFlagConverted) == 0) {
        header[kHeaderFlagsOffset] |= kFlagConverted;
        StoreLe32(header + kHeaderCheckWordOffset, BlockCheckWord(header));
        // The mark must reach the card before the record is shown as converted.
        if (!file.WriteAt(offset, header, sizeof header) || !file.Flush()) {
            platform::KeepFirstError(error, file.Error());
            return false;
        }
    }
    if (!file.Close()) {
        platform::KeepFirstError(error, file.Error());
        return false;
    }
    record.Flags |= kFlagConverted;
    return true;
}

ConvertOptions ConvertOptionsOf(const TIni& settings) {
    ConvertOptions options;
    options.outFolder = settings.OutPath();
    options.fileMask = settings.FileMask();
    options.sizeLimit = settings.MaxFileLen.load();
    options.gpsExtract = settings.GpsExtract.load();
    return options;
}

bool ConvertRecords(const std::string& folder, const ConvertOptions& options, JobControl& job,
                    ConvertOutcome* outcome) {
    RecordTableHold hold;
    ConvertOutcome told;
    job.SetProgress(0, 0);
    RecordTable& table = TheRecordTable();
    const uint32_t count = table.Count.load();
    if (count == 0) return true;

    ConvertFolders folders;
    if (!folders.Hold(folder, options.outFolder, &told.failure)) {
        // Nothing was converted: the selected records stay selected.
        if (outcome) *outcome = told;
        return false;
    }

    uint64_t total = 0;
    for (uint32_t r = 0; r < count; ++r) {
        if (table.Records[r].State != kRecordIdle) total += table.Records[r].BlockCount;
    }
    RecordConverter converter(folders, table.FileCount.load(), options, job, &told.failure);

    bool success = true;
    bool cardGone = false;
    uint64_t done = 0;
    job.SetProgress(0, total);
    auto onBlock = [&]() { job.SetDone(++done); };
    for (uint32_t r = 0; r < count && success && !job.CancelRequested(); ++r) {
        RecordInfo& record = table.Records[r];
        if (record.State != kRecordSelected) continue;
        record.State = kRecordConverting;
        if (!converter.Convert(record, onBlock)) success = false;
        const RecordConverter::RecordEnd& end = converter.LastRecordEnd();
        told.removedTracks.insert(told.removedTracks.end(), end.removedTracks.begin(),
                                  end.removedTracks.end());
        told.renamedParts.insert(told.renamedParts.end(), end.renamedParts.begin(),
                                 end.renamedParts.end());
        if (end.cardGone) cardGone = true;
        // A record cut short by a failure or a cancel lies in its files only in part: it must not
        // look converted, nor drop out of a list that hides converted records.
        if (!end.whole) record.State = kRecordIdle;
    }
    // A failure and a cancel both end the conversion: only the last record converted can have
    // been cut short in a part, or have lost one.
    const RecordConverter::RecordEnd& last = converter.LastRecordEnd();
    told.partialPart = last.partialPart;
    told.removedPart = last.removedPart;
    told.removal = last.removal;

    // Every record whose conversion ran to its end is marked, also after a later failure or a
    // cancel, but only on the card it was read from, and only while its files are where the
    // user looks for them.
    for (uint32_t r = 0; r < count; ++r) {
        RecordInfo& record = table.Records[r];
        if (record.State != kRecordConverting) continue;
        record.State = kRecordIdle;
        if (cardGone || !folders.CardStillThere()) {
            cardGone = true;
            continue;
        }
        if (!folders.OutputStillThere()) continue;
        // The mark does not change the result, but a mark that did not reach the card is told.
        MarkRecordConverted(folders.Card(), record, table.Identities[r].First, &told.markFailure);
    }
    // The card's going away is the cause of whatever failed after it.
    if (cardGone || !folders.CardStillThere()) {
        told.failure = FolderGone(folders.Card());
        success = false;
    }
    if (!folders.OutputStillThere()) {
        told.outputGone = FolderGone(folders.Output());
        success = false;
    }
    if (outcome) *outcome = told;
    return success;
}

bool ConvertRecords(const std::string& folder, const ConvertOptions& options, JobControl& job,
                    platform::IoError* error) {
    ConvertOutcome outcome;
    const bool ok = ConvertRecords(folder, options, job, &outcome);
    platform::KeepFirstError(error, outcome.failure);
    platform::KeepFirstError(error, outcome.markFailure);
    return ok;
}

}  // namespace zopt
