#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace orvinel::engine {

// Numbers as the sortable formats store them (Paradox fields and checks, dBASE level-7 I, +, O and
// @ values): big-endian, integers with their sign bit flipped, positive doubles with the sign bit
// set and negative ones with every bit inverted, so that the bytes sort as the values do and
// all-zero bytes stay free to mean blank.

// The unsigned number of up to 8 bytes, most significant byte first.
inline std::uint64_t BigEndian(std::span<const std::uint8_t> bytes) {
  switch (bytes.size()) {
    case 2: {
      std::uint16_t raw;
      std::memcpy(&raw, bytes.data(), sizeof raw);
      return std::endian::native == std::endian::little ? __builtin_bswap16(raw) : raw;
    }
    case 4: {
      std::uint32_t raw;
      std::memcpy(&raw, bytes.data(), sizeof raw);
      return std::endian::native == std::endian::little ? __builtin_bswap32(raw) : raw;
    }
    case 8: {
      std::uint64_t raw;
      std::memcpy(&raw, bytes.data(), sizeof raw);
      return std::endian::native == std::endian::little ? __builtin_bswap64(raw) : raw;
    }
    default: break;
  }
  std::uint64_t value = 0;
  for (const std::uint8_t byte : bytes) value = (value << 8) | byte;
  return value;
}

// The signed integer of `width` bytes whose big-endian bits are `stored`: the stored bits less
// the flipped sign bit.
inline std::int64_t SortableInteger(std::uint64_t stored, std::size_t width) {
  const std::uint64_t sign = std::uint64_t{1} << (width * 8 - 1);
  return static_cast<std::int64_t>(stored) - static_cast<std::int64_t>(sign);
}

inline std::int64_t SortableInteger(std::span<const std::uint8_t> bytes) {
  return SortableInteger(BigEndian(bytes), bytes.size());
}

// The double whose big-endian bits are `stored`.
inline double SortableDouble(std::uint64_t stored) {
  constexpr std::uint64_t kSign = std::uint64_t{1} << 63;
  return std::bit_cast<double>((stored & kSign) != 0 ? stored & ~kSign : ~stored);
}

}  // namespace orvinel::engine
