// The heap budget: one free block whose size the machine profile sets.
#include "platform/heap.h"

#include "platform/machine_state.h"

namespace dbdel {
namespace {

// Keeps a byte count that Allocate lowers and Release raises again, while the bytes themselves
// live in ordinary vectors. Each block carries the session it was allocated in, which decides
// whether its size goes back to the count.
std::uint32_t g_free = 0;

std::uint64_t Session() { return detail::Machine().session; }

}  // namespace

std::uint32_t HeapMaxAvail() { return g_free; }
std::uint32_t HeapMemAvail() { return g_free; }

void ResetHeap(std::uint32_t free_bytes) { g_free = free_bytes; }

std::optional<HeapBlock> HeapBlock::Allocate(std::uint32_t size) {
  if (size > g_free) return std::nullopt;
  g_free -= size;
  HeapBlock block;
  block.bytes_.assign(size, 0);
  block.session_ = Session();
  return block;
}

HeapBlock::HeapBlock(HeapBlock&& other) noexcept
    : bytes_(std::move(other.bytes_)), session_(other.session_) {
  other.bytes_.clear();
  // Session 0 marks a block that owes nothing, so the moved-from block's destructor cannot return
  // the same bytes twice.
  other.session_ = 0;
}

HeapBlock& HeapBlock::operator=(HeapBlock&& other) noexcept {
  if (this != &other) {
    // Must come before the members are overwritten, or the old block's size would stay deducted
    // from the budget.
    Release();
    bytes_ = std::move(other.bytes_);
    session_ = other.session_;
    other.bytes_.clear();
    other.session_ = 0;
  }
  return *this;
}

HeapBlock::~HeapBlock() { Release(); }

void HeapBlock::Release() {
  // A block that outlives its session returns nothing: with the budget reset to 1000, a leftover
  // block of 200 would otherwise raise it to 1200.
  if (session_ != 0 && session_ == Session()) g_free += static_cast<std::uint32_t>(bytes_.size());
  bytes_.clear();
  bytes_.shrink_to_fit();
  session_ = 0;
}

}  // namespace dbdel
