// The frame styles of boxes on the text screen: for each style, the code
// page 437 characters of a frame's corners and edges and of the pieces of
// its dividing lines. The window stack draws its windows' frames from them,
// and the fatal report its box's double frame.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace dbdel {

// A character's place in a frame: the corners and edges (the first eight),
// then the pieces of dividing lines, which no window draws.
enum class FramePart : std::uint8_t {
  kTopLeft,
  kTop,
  kTopRight,
  kLeft,
  kRight,
  kBottomLeft,
  kBottom,
  kBottomRight,
  kLeftTee,
  kRule,
  kRightTee,
  kTopTee,
  kUpright,
  kBottomTee,
  kCross,
};

// A frame's characters, in the order of FramePart.
using FrameSet = std::array<std::uint8_t, 15>;

inline constexpr std::uint8_t kFrameStyleCount = 14;
// Style k (1 to 14) is kFrameSets[k - 1]; style 0 means no frame.
extern const std::array<FrameSet, kFrameStyleCount> kFrameSets;
inline constexpr std::uint8_t kDoubleFrameStyle = 3;

// The character of the frame at the part.
inline char FrameChar(const FrameSet& set, FramePart part) {
  return static_cast<char>(set[static_cast<std::size_t>(part)]);
}

}  // namespace dbdel
