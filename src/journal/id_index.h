// An index from the journal's ids to positions in a caller's list (its
// removals, in the order read), for joining each later line to its removal.
// It holds positions and hashes only, in one open-addressed table, and asks
// the caller for the id at a position, so a journal of 10^5 removals costs
// no allocation per removal and no copy of an id.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace dbdel {

class IdIndex {
 public:
  static constexpr std::size_t kNone = SIZE_MAX;

  // The position whose id is id, or kNone; id_at(position) is a position's id.
  template <typename IdAt>
  std::size_t Find(std::string_view id, const IdAt& id_at) const {
    if (slots_.empty()) return kNone;
    const Slot& slot = slots_[SlotOf(id, Hash(id), id_at)];
    return slot.position == 0 ? kNone : slot.position - 1;
  }

  // Gives id the position; an id already there takes the new one.
  template <typename IdAt>
  void Put(std::string_view id, std::size_t position, const IdAt& id_at) {
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    const std::size_t hash = Hash(id);
    Slot& slot = slots_[SlotOf(id, hash, id_at)];
    if (slot.position == 0) ++count_;
    slot = {hash, position + 1};
  }

  void Clear() {
    slots_.clear();
    count_ = 0;
  }

 private:
  struct Slot {
    std::size_t hash = 0;
    std::size_t position = 0;  // the position + 1; 0 for an empty slot
  };

  static std::size_t Hash(std::string_view id) { return std::hash<std::string_view>{}(id); }

  // The slot that holds id, or the empty one where it would go; an id is
  // compared only where the hash is its own.
  template <typename IdAt>
  std::size_t SlotOf(std::string_view id, std::size_t hash, const IdAt& id_at) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      const Slot& slot = slots_[at];
      if (slot.position == 0 || (slot.hash == hash && id_at(slot.position - 1) == id)) return at;
    }
  }

  void Grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.resize(old.empty() ? 64 : old.size() * 2);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& held : old) {
      if (held.position == 0) continue;
      std::size_t at = held.hash & mask;
      while (slots_[at].position != 0) at = (at + 1) & mask;
      slots_[at] = held;
    }
  }

  std::vector<Slot> slots_;  // a power of two of them, at most half in use
  std::size_t count_ = 0;
};

}  // namespace dbdel
