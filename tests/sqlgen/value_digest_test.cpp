#include <gtest/gtest.h>

#include <string>

#include "sqlgen/value_digest.h"

namespace orvinel::sqlgen {
namespace {

std::string ByteRamp() {
  std::string bytes;
  for (int round = 0; round < 3; ++round) {
    for (int byte = 0; byte < 256; ++byte) bytes += static_cast<char>(byte);
  }
  return bytes;
}

struct DigestCase {
  const char* name;
  DigestKind kind;
  std::string bytes;
  std::uint32_t expected;
};

// Expected numbers: the first four bytes of the digests the servers give (md5(), sha3()), and
// Firebird's HASH() cut to 32 bits, for values around the block sizes.
TEST(ValueDigest, GivesTheNumberTheServerComputes) {
  const std::vector<DigestCase> cases = {
      {"md5 of nothing", DigestKind::md5, "", 0xd41d8cd9},
      {"md5 of abc", DigestKind::md5, "abc", 0x90015098},
      {"md5 over many blocks", DigestKind::md5, std::string(1000, 'a'), 0xcabe45dc},
      {"md5 of every byte", DigestKind::md5, ByteRamp(), 0xe6899eaa},
      {"sha3 of nothing", DigestKind::sha3_256, "", 0xa7ffc6f8},
      {"sha3 of abc", DigestKind::sha3_256, "abc", 0x3a985da7},
      {"sha3 over many blocks", DigestKind::sha3_256, std::string(1000, 'a'), 0x8f3934e6},
      {"sha3 of every byte", DigestKind::sha3_256, ByteRamp(), 0xc043b2b1},
      {"elf64 of abc", DigestKind::elf64, "abc", 26499},
      {"elf64 past its top nibble", DigestKind::elf64, "abcdefghijklmnopqrstuvwxyz0123456789", 1181453737},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ValueDigest whole(c.kind);
    whole.Add(c.bytes);
    EXPECT_EQ(whole.Finish(), c.expected);
    // In pieces of every size that straddles a block, and again after a value: nothing carries over.
    for (const std::size_t piece : {1u, 7u, 63u, 64u, 65u, 135u, 137u}) {
      ValueDigest pieces(c.kind);
      pieces.Add("left over from an earlier value");
      pieces.Finish();
      for (std::size_t at = 0; at < c.bytes.size(); at += piece) pieces.Add(std::string_view(c.bytes).substr(at, piece));
      EXPECT_EQ(pieces.Finish(), c.expected) << "pieces of " << piece;
    }
  }
}

}  // namespace
}  // namespace orvinel::sqlgen
