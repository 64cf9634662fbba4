#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "storage/KeyIndex.h"
#include "storage/RecordFileUi.h"

// Walks through an index in batches, as the purges make them.

// Where a walk in batches goes on: at the index's first entry, or at the first entry after
// the key examined last, found again by key because the batch's deletes moved the walk.
// KeyIndex::kFound with the entry, or the index's end or failure.
inline int16_t resumeWalk(KeyIndex& index, const std::string& lastExamined, KeyEntry& at) {
    if (lastExamined.empty()) return index.first(at);
    int16_t result = index.locate(lastExamined, at);
    if (result == KeyIndex::kFound) result = index.next(at);
    return result == KeyIndex::kNotFound ? KeyIndex::kFound : result;
}

// A purge in batches under the progress window titled title: collect a batch walking on from
// the last key examined, let the documents' scans take out what they hold (all must answer
// yes, else the batch is dropped), mark what is left, free the batch; until the walk ends or
// the user cancels.
template <class Batch, class Collect, class ScansAgree, class Mark>
void purgeInBatches(const char* title, Batch& batch, Collect collect, ScansAgree scansAgree,
                    Mark mark) {
    const std::unique_ptr<ProgressUi> progress = recordFileUi().openProgress(title);
    std::string lastExamined;
    bool cancelled = false;
    bool more = true;
    while (more && !cancelled) {
        more = collect(batch, lastExamined, *progress, cancelled);
        if (!cancelled && batch.count() > 0 && scansAgree(batch)) mark(batch, *progress, cancelled);
        batch.freeAll();
    }
}
