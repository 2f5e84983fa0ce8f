#pragma once

// A hash index for building lookups of many small keys at once (a document's
// identifiers while it is read): open addressing in two flat arrays, so no
// allocation per key, and never more than half full.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace quorix::base {

/// FNV-1a of the bytes.
inline std::uint64_t hashBytes(std::string_view text) {
  std::uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ULL;
  return h;
}

struct FlatIndexHash {
  std::uint64_t operator()(std::string_view key) const { return hashBytes(key); }
  std::uint64_t operator()(std::uint64_t key) const {
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdULL;
    return key ^ (key >> 33);
  }
};

/// Keys (texts, which must outlive the index, or numbers) with a number each.
template <class Key>
class FlatIndex {
 public:
  explicit FlatIndex(std::size_t expected = 0) { grow(expected); }

  /// Stores `value` under a new key and answers {value, true}; a known key
  /// keeps its value: {that value, false}.
  std::pair<std::uint32_t, bool> insert(const Key& key, std::uint32_t value) {
    if (2 * (size_ + 1) > slots_.size()) grow(2 * size_ + 2);
    std::size_t at = slotOf(key);
    if (slots_[at].used) return {slots_[at].value, false};
    slots_[at] = {key, value, true};
    ++size_;
    return {value, true};
  }

  /// The value under `key`, or null.
  const std::uint32_t* find(const Key& key) const {
    if (size_ == 0) return nullptr;
    const Slot& slot = slots_[slotOf(key)];
    return slot.used ? &slot.value : nullptr;
  }
  bool contains(const Key& key) const { return find(key) != nullptr; }
  std::size_t size() const { return size_; }

 private:
  struct Slot {
    Key key{};
    std::uint32_t value = 0;
    bool used = false;
  };

  // The key's slot, or the empty slot where it would go.
  std::size_t slotOf(const Key& key) const {
    std::size_t mask = slots_.size() - 1;
    for (std::size_t at = FlatIndexHash()(key) & mask;; at = (at + 1) & mask)
      if (!slots_[at].used || slots_[at].key == key) return at;
  }

  void grow(std::size_t expected) {
    std::size_t capacity = 16;
    while (capacity < 2 * expected) capacity *= 2;
    if (capacity <= slots_.size()) return;
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(capacity, Slot{});
    for (const Slot& slot : old)
      if (slot.used) slots_[slotOf(slot.key)] = slot;
  }

  std::vector<Slot> slots_;
  std::size_t size_ = 0;
};

/// Where each key of a list kept by its owner lies in that list: an
/// open-addressing table of places plus one (0 is a free cell), a power of
/// two in size and at most half full. Adding to the list allocates nothing
/// per key, and copying or freeing the table is one array.
class PlaceTable {
 public:
  bool empty() const { return cells_.empty(); }
  /// The cell holding the place whose key `matches`, or the free cell where
  /// the key would go; `hash` is the key's hash. The table must not be empty.
  template <class Matches>
  std::size_t cellOf(std::uint64_t hash, Matches&& matches) const {
    std::size_t mask = cells_.size() - 1;
    for (std::size_t cell = hash & mask;; cell = (cell + 1) & mask) {
      std::uint32_t at = cells_[cell];
      if (at == 0 || matches(at - 1)) return cell;
    }
  }
  /// Whether the cell holds a place, and which (only when it holds one).
  bool holds(std::size_t cell) const { return cells_[cell] != 0; }
  std::uint32_t placeAt(std::size_t cell) const { return cells_[cell] - 1; }
  void setPlace(std::size_t cell, std::uint32_t place) { cells_[cell] = place + 1; }
  /// Room for `count` places without growing past half full; `hashAt(i)` is
  /// the hash of the key at place i, for the `placed` places already there.
  template <class HashAt>
  void reserve(std::size_t count, std::size_t placed, HashAt&& hashAt) {
    if (2 * count <= cells_.size()) return;
    std::size_t size = 16;
    while (size < 2 * count) size *= 2;
    cells_.assign(size, 0);
    std::size_t mask = size - 1;
    for (std::size_t i = 0; i < placed; ++i) {
      std::size_t cell = hashAt(i) & mask;
      while (cells_[cell] != 0) cell = (cell + 1) & mask;
      cells_[cell] = static_cast<std::uint32_t>(i + 1);
    }
  }

 private:
  std::vector<std::uint32_t> cells_;
};

}  // namespace quorix::base
