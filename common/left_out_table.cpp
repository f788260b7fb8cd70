#include "common/left_out_table.h"

#include <stdexcept>
#include <string_view>

#include "common/utf8.h"

namespace orvinel {
namespace {

// The bytes of a valid UTF-8 sequence starting at `at`, or 0.
std::size_t SequenceLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || length > text.size() - at) return 0;
  return IsValidUtf8(text.substr(at, length)) ? length : 0;
}

}  // namespace

std::string OneLineReason(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return OneLineText(error.what());
  }
}

std::string OneLineText(std::string_view text) {
  // Bytes that are no UTF-8 text are shown as \xNN.
  constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string line;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = SequenceLength(text, at);
    if (length == 0) {
      const auto byte = static_cast<unsigned char>(text[at]);
      line += {'\\', 'x', kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
      ++at;
    } else if (text[at] == '\n' || text[at] == '\r') {
      line += ' ';
      ++at;
    } else {
      line.append(text, at, length);
      at += length;
    }
  }
  return line;
}

std::string LeftOutSentence(const LeftOutTable& table) {
  return "Table " + table.name + " is left out: " + table.reason;
}

}  // namespace orvinel
