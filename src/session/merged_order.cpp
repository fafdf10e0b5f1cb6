/*
 * Stores sorted keys as a list of sorted blocks, with ends_ holding running totals for lookup by
 * position. Changes find their block through blockFor(), which compares last keys and therefore
 * needs every block to be non-empty. insert() splits a block that grows too large, and erase()
 * removes or joins those that shrink. Both leave ends_ stale while they work and call reindex()
 * once at the end, so at() and size() are valid only between changes.
 */
#include "session/merged_order.h"

#include <algorithm>
#include <iterator>

const MergedKey &MergedOrder::at(qsizetype position) const
{
    // Finds the first block that ends beyond the position. With ends 512 and 700, position 511 is
    // in block 0, and position 512 is the first key of block 1. The position must be below size().
    const std::size_t block = std::size_t(std::upper_bound(ends_.begin(), ends_.end(), position) - ends_.begin());
    const qsizetype start = block == 0 ? 0 : ends_[block - 1];
    return blocks_[block][std::size_t(position - start)];
}

std::vector<std::vector<MergedKey>>::iterator MergedOrder::blockFor(const MergedKey &key)
{
    return std::lower_bound(blocks_.begin(), blocks_.end(), key, [](const std::vector<MergedKey> &block, const MergedKey &wanted) {
        return block.back() < wanted;
    });
}

void MergedOrder::insert(std::vector<MergedKey> keys)
{
    std::sort(keys.begin(), keys.end());
    for (const MergedKey &key : keys) {
        auto block = blockFor(key);
        if (block == blocks_.end()) {
            // After every key held: a full last block is left full, so that
            // rows merged as they come fill their blocks.
            if (blocks_.empty() || blocks_.back().size() >= blockSize) {
                blocks_.emplace_back().push_back(key);
                continue;
            }
            // The last block has room, so the key is added at its end.
            block = blocks_.end() - 1;
        }
        block->insert(std::lower_bound(block->begin(), block->end(), key), key);
        if (block->size() > blockSize) {
            // A block of 513 keys splits into 256 and 257. The upper part is copied before it is
            // erased, and inserting it may move the blocks, so the iterator is not used after
            // that.
            const auto half = block->begin() + std::ptrdiff_t(block->size() / 2);
            std::vector<MergedKey> upper(half, block->end());
            block->erase(half, block->end());
            blocks_.insert(block + 1, std::move(upper));
        }
    }
    reindex();
}

void MergedOrder::erase(std::vector<MergedKey> keys)
{
    std::sort(keys.begin(), keys.end());
    for (auto next = keys.begin(); next != keys.end();) {
        // The block's last key is not below the one sought, so the range up to it takes in at
        // least that key and the loop moves forward.
        const auto block = blockFor(*next);
        // Every key to go from this block leaves in one pass over it.
        const auto last = std::upper_bound(next, keys.end(), block->back());
        std::vector<MergedKey> kept;
        kept.reserve(block->size() - std::size_t(last - next));
        std::set_difference(block->begin(), block->end(), next, last, std::back_inserter(kept));
        *block = std::move(kept);
        // This may remove a block and invalidate the iterator, which is why an index is passed and
        // the next round searches again.
        joinSmall(std::size_t(block - blocks_.begin()));
        next = last;
    }
    reindex();
}

void MergedOrder::assign(std::vector<MergedKey> keys)
{
    std::sort(keys.begin(), keys.end());
    blocks_.clear();
    for (auto start = keys.begin(); start != keys.end();) {
        const auto end = start + std::min<std::ptrdiff_t>(blockSize, keys.end() - start);
        blocks_.emplace_back(start, end);
        start = end;
    }
    reindex();
}

void MergedOrder::joinSmall(std::size_t index)
{
    // An empty block has no last key for blockFor() to compare, so it cannot stay.
    if (blocks_[index].empty()) {
        blocks_.erase(blocks_.begin() + std::ptrdiff_t(index));
        return;
    }
    // A block that shrank joins a neighbour it fits in with, so that blocks
    // stay well filled however the keys leave.
    const auto fits = [this](std::size_t first) {
        return blocks_[first].size() + blocks_[first + 1].size() <= blockSize;
    };
    std::size_t first = 0;
    // The earlier neighbour is tried first. Sizes 300 and 212 fit exactly; 300 and 213 do not.
    if (index > 0 && fits(index - 1))
        first = index - 1;
    else if (index + 1 < blocks_.size() && fits(index))
        first = index;
    else
        return;
    std::vector<MergedKey> &into = blocks_[first];
    // Keys in the following block all sort after these, so appending them keeps the order.
    into.insert(into.end(), blocks_[first + 1].begin(), blocks_[first + 1].end());
    blocks_.erase(blocks_.begin() + std::ptrdiff_t(first + 1));
}

void MergedOrder::reindex()
{
    ends_.resize(blocks_.size());
    qsizetype end = 0;
    for (std::size_t block = 0; block < blocks_.size(); ++block) {
        end += qsizetype(blocks_[block].size());
        ends_[block] = end;
    }
}
