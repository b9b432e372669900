// The heap budget of the PC: how much memory the program may still take.
// Allocations made through HeapBlock are counted against it, so that "no heap
// room" can happen and be tested. The bytes themselves live in the block.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>

namespace dbdel {

// The largest free block and all free memory (one block here).
std::uint32_t HeapMaxAvail();
std::uint32_t HeapMemAvail();

// A block of counted heap memory; freeing it gives its size back. A block
// that outlives its session gives nothing back to the next one.
class HeapBlock {
 public:
  // A block of size bytes, zeroed, or none when the budget lacks room. The
  // budget counts it at once; its bytes are made when they are first asked
  // for, so a block that is only held (the record layer's spare) costs no
  // memory.
  static std::optional<HeapBlock> Allocate(std::uint32_t size);
  HeapBlock() = default;
  HeapBlock(HeapBlock&& other) noexcept;
  HeapBlock& operator=(HeapBlock&& other) noexcept;
  HeapBlock(const HeapBlock&) = delete;
  HeapBlock& operator=(const HeapBlock&) = delete;
  ~HeapBlock();

  std::span<std::uint8_t> bytes();
  std::span<const std::uint8_t> bytes() const;
  // Frees the block now.
  void Release();

 private:
  // The bytes, made (zeroed) on the first call.
  std::uint8_t* BytesMadeOnFirstUse() const;
  struct Free {
    void operator()(std::uint8_t* bytes) const { std::free(bytes); }
  };
  mutable std::unique_ptr<std::uint8_t[], Free> bytes_;  // none until asked for
  std::uint32_t size_ = 0;
  std::uint64_t session_ = 0;
};

}  // namespace dbdel
