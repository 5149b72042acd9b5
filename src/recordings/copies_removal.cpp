/*
 * Deletes the copies a list names in steps that a stop cannot confuse: the finished mark goes
 * first, then the copies, then the list.
 */
#include "recordings/copies_removal.h"

#include <utility>

#include "recordings/data_files.h"

namespace zopt {

bool RemoveListedCopies(platform::HeldFolder& temp, CopiesList list, bool* othersKept,
                        platform::IoError* error) {
    if (othersKept != nullptr) *othersKept = false;
    if (list.state != CopiesState::kFinished) {
        list.state = CopiesState::kFinished;
        if (!WriteCopiesList(temp, list, error)) return false;
    }
    bool removed = true;
    for (unsigned j = 0; j < list.lengths.size(); ++j) {
        const std::string name = DataFileLeaf(j);
        const platform::Entry entry = temp.Look(name);
        if (entry.kind != platform::EntryKind::kRegular || entry.size != list.lengths[j]) continue;
        // A failed removal does not end the loop: the remaining copies still go, but the list
        // stays.
        if (!temp.Remove(name, error)) removed = false;
    }
    if (!removed || !temp.Flush(error)) return false;
    // With the listed copies gone, this finds files the loop passed over or never looked at.
    if (othersKept != nullptr) *othersKept = AnyDataFile(temp);
    if (!temp.Remove(kDeletionCopiesListName, error)) return false;
    return temp.Flush(error);
}

}  // namespace zopt
