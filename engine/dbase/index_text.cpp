#include "engine/dbase/index_text.h"

#include "engine/code_page.h"

namespace orvinel::engine::dbase {

std::string IndexText(const IndexFile& file, std::uint64_t offset, const std::string& raw, const std::string& what,
                      int code_page) {
  if (raw.empty()) file.Fail(offset, what + " is empty");
  for (const char c : raw) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) file.Fail(offset, what + " is not text (holds byte " + std::to_string(byte) + ")");
  }
  return DecodeText(raw, code_page);
}

}  // namespace orvinel::engine::dbase
