// The heap budget: one free block whose size the machine profile sets, kept
// in the running session.
#include "pc/heap.h"

#include "pc/machine_state.h"

namespace dbdel {

std::uint32_t HeapMaxAvail() { return detail::Machine().heap_free; }
std::uint32_t HeapMemAvail() { return detail::Machine().heap_free; }

std::optional<HeapBlock> HeapBlock::Allocate(std::uint32_t size) {
  detail::MachineState& m = detail::Machine();
  if (size > m.heap_free) return std::nullopt;
  m.heap_free -= size;
  HeapBlock block;
  block.bytes_.assign(size, 0);
  block.session_ = m.session;
  return block;
}

HeapBlock::HeapBlock(HeapBlock&& other) noexcept : bytes_(std::move(other.bytes_)), session_(other.session_) {
  other.bytes_.clear();
  other.session_ = 0;
}

HeapBlock& HeapBlock::operator=(HeapBlock&& other) noexcept {
  if (this != &other) {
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
  // Only the session that gave the block takes it back; another session, or
  // none, has a budget of its own.
  detail::MachineState* m = detail::RunningMachine();
  if (session_ != 0 && m != nullptr && session_ == m->session) {
    m->heap_free += static_cast<std::uint32_t>(bytes_.size());
  }
  bytes_.clear();
  bytes_.shrink_to_fit();
  session_ = 0;
}

}  // namespace dbdel
