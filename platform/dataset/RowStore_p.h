#pragma once
// Records of a client dataset (private to the dataset layer).

#include "platform/core/Variant.h"
#include "platform/dataset/DataSetTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zv {

struct TRowStore;

struct TRow {
    std::vector<TVariant> values;                   // one per field slot
    std::vector<TVariant> old;                      // values before the change (modified/deleted)
    std::vector<std::shared_ptr<TRowStore>> nested; // one per nested field slot (else null)
    TUpdateStatus status = usUnmodified;
    std::uint64_t id = 0;  // bookmark
    std::uint64_t seq = 0; // order of the first logged change

    // The values as last read or applied: old when the record was changed, else values.
    const std::vector<TVariant>& original() const { return old.empty() ? values : old; }
};

struct TRowStore {
    std::vector<std::unique_ptr<TRow>> rows;    // live records, in the order they were added
    std::vector<std::unique_ptr<TRow>> deleted; // deleted records still in the change log
};

} // namespace zv
