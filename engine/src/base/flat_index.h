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

}  // namespace quorix::base
