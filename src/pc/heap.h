// The heap budget of the PC: how much memory the program may still take.
// Allocations made through HeapBlock are counted against it, so that "no heap
// room" can happen and be tested. The bytes themselves live in the block.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace dbdel {

// The largest free block and all free memory (one block here).
std::uint32_t HeapMaxAvail();
std::uint32_t HeapMemAvail();

// A block of counted heap memory; freeing it gives its size back. A block
// that outlives its session gives nothing back to the next one.
class HeapBlock {
 public:
  // A block of size bytes, zeroed, or none when the budget lacks room.
  static std::optional<HeapBlock> Allocate(std::uint32_t size);
  HeapBlock() = default;
  HeapBlock(HeapBlock&& other) noexcept;
  HeapBlock& operator=(HeapBlock&& other) noexcept;
  HeapBlock(const HeapBlock&) = delete;
  HeapBlock& operator=(const HeapBlock&) = delete;
  ~HeapBlock();

  std::vector<std::uint8_t>& bytes() { return bytes_; }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  // Frees the block now.
  void Release();

 private:
  std::vector<std::uint8_t> bytes_;
  std::uint64_t session_ = 0;
};

}  // namespace dbdel
