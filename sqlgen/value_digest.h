#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace orvinel::sqlgen {

// The hash functions a server computes on the bytes of a value's canonical text, named as the
// section's VerifyDigest names them: MD5, SHA3-256 (SQLite's shell), ELF64 (Firebird's HASH: the
// ELF hash on 64 bits).
enum class DigestKind : std::uint8_t { md5, sha3_256, elf64 };

// One value's hash number, fed in pieces: the first four bytes of an MD5 or SHA3-256 digest read
// as a big-endian number, or the low 32 bits of the ELF64 hash. Summed over a column's values it
// gives a figure that does not depend on the order of the rows.
class ValueDigest {
 public:
  explicit ValueDigest(DigestKind kind);

  void Add(std::string_view bytes);
  // The hash number of the bytes added since the last Finish; starts the next value.
  std::uint32_t Finish();

 private:
  void Reset();
  void Md5Block(const unsigned char* block);
  void KeccakAbsorb(const unsigned char* block);

  DigestKind m_kind;
  std::uint64_t m_length = 0;  // bytes added
  std::array<unsigned char, 136> m_block{};  // bytes of the block not yet full
  std::size_t m_filled = 0;
  std::array<std::uint32_t, 4> m_md5{};
  std::array<std::uint64_t, 25> m_keccak{};
  std::uint64_t m_elf = 0;
};

}  // namespace orvinel::sqlgen
