// The heap budget: one free block whose size the machine profile sets, kept
// in the running session.
#include "pc/heap.h"

#include <new>
#include <utility>

#include "pc/machine_state.h"

namespace dbdel {

std::uint32_t HeapMaxAvail() { return detail::Machine().heap_free; }
std::uint32_t HeapMemAvail() { return detail::Machine().heap_free; }

std::optional<HeapBlock> HeapBlock::Allocate(std::uint32_t size) {
  detail::MachineState& m = detail::Machine();
  if (size > m.heap_free) return std::nullopt;
  m.heap_free -= size;
  HeapBlock block;
  block.size_ = size;
  block.session_ = m.session;
  return block;
}

std::uint8_t* HeapBlock::BytesMadeOnFirstUse() const {
  if (!bytes_ && size_ != 0) {
    bytes_.reset(static_cast<std::uint8_t*>(std::calloc(size_, 1)));
    if (!bytes_) throw std::bad_alloc();
  }
  return bytes_.get();
}

std::span<std::uint8_t> HeapBlock::bytes() { return {BytesMadeOnFirstUse(), size_}; }
std::span<const std::uint8_t> HeapBlock::bytes() const { return {BytesMadeOnFirstUse(), size_}; }

HeapBlock::HeapBlock(HeapBlock&& other) noexcept
    : bytes_(std::move(other.bytes_)), size_(other.size_), session_(other.session_) {
  other.size_ = 0;
  other.session_ = 0;
}

HeapBlock& HeapBlock::operator=(HeapBlock&& other) noexcept {
  if (this != &other) {
    Release();
    bytes_ = std::move(other.bytes_);
    size_ = other.size_;
    session_ = other.session_;
    other.size_ = 0;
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
    m->heap_free += size_;
  }
  bytes_.reset();
  size_ = 0;
  session_ = 0;
}

}  // namespace dbdel
