#pragma once

#include <QtGlobal>

#include <compare>
#include <vector>

// Where one row of a followed session stands in a merged log.
struct MergedKey {
    qint64 stamp = 0;
    // The session's place in the merged log's list.
    int session = 0;
    // The row's number among all the session ever appended.
    quint64 ordinal = 0;

    friend auto operator<=>(const MergedKey &, const MergedKey &) = default;
};

// Keys in order, held in blocks of at most blockSize: a key comes in or
// leaves anywhere at the cost of moving part of one block, and the key at a
// position is found by a binary search over where the blocks end. Keys of
// new rows mostly land at the end and those of trimmed rows near the start,
// but a late stamp or a session that trims while another keeps its old rows
// put them anywhere.
class MergedOrder {
public:
    static constexpr std::size_t blockSize = 512;

    qsizetype size() const { return ends_.empty() ? 0 : ends_.back(); }
    const MergedKey &at(qsizetype position) const;

    // Each of `keys` is new; they come in any order.
    void insert(std::vector<MergedKey> keys);
    // Each of `keys` is held; they come in any order.
    void erase(std::vector<MergedKey> keys);
    // These keys, in any order, in place of the ones held.
    void assign(std::vector<MergedKey> keys);

private:
    // The first block whose last key is not below `key`, or the end.
    std::vector<std::vector<MergedKey>>::iterator blockFor(const MergedKey &key);
    // Joins the block at `index` with a neighbour when the two fit in one.
    void joinSmall(std::size_t index);
    void reindex();

    std::vector<std::vector<MergedKey>> blocks_;
    // The number of keys up to the end of each block.
    std::vector<qsizetype> ends_;
};
