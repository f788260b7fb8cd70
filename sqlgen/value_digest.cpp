#include "sqlgen/value_digest.h"

#include <cstring>

namespace orvinel::sqlgen {
namespace {

constexpr std::size_t kMd5BlockBytes = 64;
constexpr std::size_t kSha3RateBytes = 136;  // SHA3-256: 1600 - 2 * 256 bits

constexpr std::array<std::uint32_t, 64> kMd5Sines = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
constexpr std::array<int, 16> kMd5Shifts = {7, 12, 17, 22, 5, 9, 14, 20, 4, 11, 16, 23, 6, 10, 15, 21};

constexpr std::array<std::uint64_t, 24> kKeccakRounds = {
    0x0000000000000001, 0x0000000000008082, 0x800000000000808a, 0x8000000080008000, 0x000000000000808b,
    0x0000000080000001, 0x8000000080008081, 0x8000000000008009, 0x000000000000008a, 0x0000000000000088,
    0x0000000080008009, 0x000000008000000a, 0x000000008000808b, 0x800000000000008b, 0x8000000000008089,
    0x8000000000008003, 0x8000000000008002, 0x8000000000000080, 0x000000000000800a, 0x800000008000000a,
    0x8000000080008081, 0x8000000000008080, 0x0000000080000001, 0x8000000080008008};

std::uint32_t RotateLeft32(std::uint32_t value, int bits) { return (value << bits) | (value >> (32 - bits)); }
// For 1 to 63 bits.
std::uint64_t RotateLeft64(std::uint64_t value, int bits) { return (value << bits) | (value >> (64 - bits)); }

std::uint32_t LoadLE32(const unsigned char* bytes) {
  return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
         std::uint32_t{bytes[3]} << 24;
}

std::uint64_t LoadLE64(const unsigned char* bytes) {
  return std::uint64_t{LoadLE32(bytes)} | std::uint64_t{LoadLE32(bytes + 4)} << 32;
}

// The lane each lane moves to in the rho and pi steps, and by how many bits it is rotated.
constexpr std::array<int, 24> kKeccakPiLanes = {10, 7, 11, 17, 18, 3, 5, 16, 8, 21, 24, 4,
                                                15, 23, 19, 13, 12, 2, 20, 14, 22, 9, 6, 1};
constexpr std::array<int, 24> kKeccakRhoBits = {1,  3,  6,  10, 15, 21, 28, 36, 45, 55, 2,  14,
                                                27, 41, 56, 8,  25, 43, 62, 18, 39, 61, 20, 44};

void KeccakPermute(std::array<std::uint64_t, 25>& lanes) {
  // The lanes in locals and every loop of a fixed count unrolled: the permutation runs once for
  // every value, and most values are short.
  std::uint64_t state[25];
  for (int i = 0; i < 25; ++i) state[i] = lanes[i];
  for (const std::uint64_t round_constant : kKeccakRounds) {
    std::uint64_t parity[5];
#pragma GCC unroll 5
    for (int x = 0; x < 5; ++x) {
      parity[x] = state[x] ^ state[x + 5] ^ state[x + 10] ^ state[x + 15] ^ state[x + 20];
    }
#pragma GCC unroll 5
    for (int x = 0; x < 5; ++x) {
      const std::uint64_t mix = parity[(x + 4) % 5] ^ RotateLeft64(parity[(x + 1) % 5], 1);
#pragma GCC unroll 5
      for (int y = 0; y < 25; y += 5) state[y + x] ^= mix;
    }
    std::uint64_t carried = state[1];
#pragma GCC unroll 24
    for (int step = 0; step < 24; ++step) {
      const int lane = kKeccakPiLanes[step];
      const std::uint64_t next = state[lane];
      state[lane] = RotateLeft64(carried, kKeccakRhoBits[step]);
      carried = next;
    }
#pragma GCC unroll 5
    for (int y = 0; y < 25; y += 5) {
      const std::uint64_t row[5] = {state[y], state[y + 1], state[y + 2], state[y + 3], state[y + 4]};
#pragma GCC unroll 5
      for (int x = 0; x < 5; ++x) state[y + x] = row[x] ^ (~row[(x + 1) % 5] & row[(x + 2) % 5]);
    }
    state[0] ^= round_constant;
  }
  for (int i = 0; i < 25; ++i) lanes[i] = state[i];
}

}  // namespace

ValueDigest::ValueDigest(DigestKind kind) : m_kind(kind) { Reset(); }

void ValueDigest::Reset() {
  m_length = 0;
  m_filled = 0;
  switch (m_kind) {
    case DigestKind::md5: m_md5 = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476}; break;
    case DigestKind::sha3_256: m_keccak.fill(0); break;
    case DigestKind::elf64: m_elf = 0; break;
  }
}

void ValueDigest::Add(std::string_view bytes) {
  m_length += bytes.size();
  if (m_kind == DigestKind::elf64) {
    for (const char c : bytes) {
      m_elf = (m_elf << 4) + static_cast<unsigned char>(c);
      const std::uint64_t top = m_elf & 0xF000000000000000ull;
      // The server shifts a signed number: the top nibble comes back sign-extended.
      if (top != 0) m_elf ^= static_cast<std::uint64_t>(static_cast<std::int64_t>(top) >> 56);
      m_elf &= ~top;
    }
    return;
  }
  const std::size_t block_bytes = m_kind == DigestKind::md5 ? kMd5BlockBytes : kSha3RateBytes;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t left = bytes.size();
  while (left > 0) {
    if (m_filled == 0 && left >= block_bytes) {
      m_kind == DigestKind::md5 ? Md5Block(data) : KeccakAbsorb(data);
      data += block_bytes;
      left -= block_bytes;
      continue;
    }
    const std::size_t taken = std::min(left, block_bytes - m_filled);
    std::memcpy(m_block.data() + m_filled, data, taken);
    m_filled += taken;
    data += taken;
    left -= taken;
    if (m_filled == block_bytes) {
      m_kind == DigestKind::md5 ? Md5Block(m_block.data()) : KeccakAbsorb(m_block.data());
      m_filled = 0;
    }
  }
}

std::uint32_t ValueDigest::Finish() {
  std::uint32_t number = 0;
  switch (m_kind) {
    case DigestKind::elf64:
      number = static_cast<std::uint32_t>(m_elf);
      break;
    case DigestKind::md5: {
      const std::uint64_t bits = m_length * 8;
      m_block[m_filled++] = 0x80;
      if (m_filled > kMd5BlockBytes - 8) {
        std::memset(m_block.data() + m_filled, 0, kMd5BlockBytes - m_filled);
        Md5Block(m_block.data());
        m_filled = 0;
      }
      std::memset(m_block.data() + m_filled, 0, kMd5BlockBytes - 8 - m_filled);
      for (std::size_t i = 0; i < 8; ++i) m_block[kMd5BlockBytes - 8 + i] = static_cast<unsigned char>(bits >> (8 * i));
      Md5Block(m_block.data());
      // The digest's first four bytes are the first state word, stored little-endian.
      const std::uint32_t word = m_md5[0];
      number = (word & 0xFF) << 24 | (word >> 8 & 0xFF) << 16 | (word >> 16 & 0xFF) << 8 | word >> 24;
      break;
    }
    case DigestKind::sha3_256: {
      std::memset(m_block.data() + m_filled, 0, kSha3RateBytes - m_filled);
      m_block[m_filled] ^= 0x06;
      m_block[kSha3RateBytes - 1] ^= 0x80;
      KeccakAbsorb(m_block.data());
      const std::uint64_t lane = m_keccak[0];
      number = static_cast<std::uint32_t>((lane & 0xFF) << 24 | (lane >> 8 & 0xFF) << 16 | (lane >> 16 & 0xFF) << 8 |
                                          (lane >> 24 & 0xFF));
      break;
    }
  }
  Reset();
  return number;
}

void ValueDigest::Md5Block(const unsigned char* block) {
  std::uint32_t words[16];
  for (int i = 0; i < 16; ++i) words[i] = LoadLE32(block + 4 * i);
  std::uint32_t a = m_md5[0];
  std::uint32_t b = m_md5[1];
  std::uint32_t c = m_md5[2];
  std::uint32_t d = m_md5[3];
  const auto step = [&](std::uint32_t mixed, int index, int word, int shift) {
    const std::uint32_t rotated = RotateLeft32(a + mixed + kMd5Sines[index] + words[word], shift);
    a = d;
    d = c;
    c = b;
    b += rotated;
  };
#pragma GCC unroll 16
  for (int i = 0; i < 16; ++i) step((b & c) | (~b & d), i, i, kMd5Shifts[i % 4]);
#pragma GCC unroll 16
  for (int i = 16; i < 32; ++i) step((d & b) | (~d & c), i, (5 * i + 1) % 16, kMd5Shifts[4 + i % 4]);
#pragma GCC unroll 16
  for (int i = 32; i < 48; ++i) step(b ^ c ^ d, i, (3 * i + 5) % 16, kMd5Shifts[8 + i % 4]);
#pragma GCC unroll 16
  for (int i = 48; i < 64; ++i) step(c ^ (b | ~d), i, (7 * i) % 16, kMd5Shifts[12 + i % 4]);
  m_md5[0] += a;
  m_md5[1] += b;
  m_md5[2] += c;
  m_md5[3] += d;
}

void ValueDigest::KeccakAbsorb(const unsigned char* block) {
  for (std::size_t lane = 0; lane < kSha3RateBytes / 8; ++lane) m_keccak[lane] ^= LoadLE64(block + 8 * lane);
  KeccakPermute(m_keccak);
}

}  // namespace orvinel::sqlgen
