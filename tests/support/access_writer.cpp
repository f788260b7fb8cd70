#include "tests/support/access_writer.h"

#include <cstring>

namespace orvinel::test {

std::vector<std::uint8_t> AccessFirstPages(std::uint8_t version) {
  constexpr std::size_t kJet3PageSize = 2048;
  constexpr std::size_t kPageSize = 4096;
  constexpr std::size_t kPages = 3;
  std::vector<std::uint8_t> bytes((version == 0 ? kJet3PageSize : kPageSize) * kPages, 0);
  bytes[1] = 0x01;
  const char* signature = version >= 2 ? "Standard ACE DB" : "Standard Jet DB";
  std::memcpy(bytes.data() + 4, signature, std::strlen(signature) + 1);
  bytes[0x14] = version;
  return bytes;
}

}  // namespace orvinel::test
