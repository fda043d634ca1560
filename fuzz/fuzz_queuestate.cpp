#include "batch/queuestate.h"
#include "fuzzsupport.h"

#include <cstddef>
#include <cstdint>

namespace {

bool sameItems(const std::vector<QueueItem> &a, const std::vector<QueueItem> &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].id != b[i].id || a[i].source != b[i].source || a[i].status != b[i].status ||
            a[i].reason != b[i].reason || a[i].output != b[i].output ||
            a[i].streams.size() != b[i].streams.size())
            return false;
    }
    return true;
}

} // namespace

// A kept list as found on disk, after any crash or damage: it reads as some list or as no journal, the
// part up to its last whole record reads the same with nothing cut, and the list written afresh reads
// back as itself. Fed after a journal's first bytes too, so records are reached.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QByteArray &bytes : {raw, QueueState::header() + raw}) {
        const auto restored = QueueState::replay(bytes);
        if (!restored)
            continue;
        require(restored->validBytes <= bytes.size(), "the whole records lie within the file");
        require(restored->cut == (restored->validBytes != bytes.size()), "a cut is what follows them");
        const auto whole = QueueState::replay(bytes.left(restored->validBytes));
        require(whole && !whole->cut && sameItems(whole->items, restored->items),
                "the journal up to its last whole record reads the same");
        const std::deque<QueueItem> items(restored->items.cbegin(), restored->items.cend());
        const auto again = QueueState::replay(QueueState::snapshot(items, restored->writing));
        require(again && !again->cut && sameItems(again->items, restored->items) &&
                    again->writing == restored->writing,
                "the list written afresh reads back as itself");
    }
    return 0;
}
