#include "engine/access/access_header.h"

#include <string_view>

#include "engine/access/access_layout.h"
#include "engine/byte_cursor.h"

namespace orvinel::engine::access {

AccessHeader ParseAccessHeader(std::span<const std::uint8_t> bytes, std::uint64_t file_size, const std::string& file_name) {
  ByteCursor cursor(bytes, file_name);
  if (cursor.U8("the page type") != layout::kDefinitionPageType) {
    cursor.Fail(layout::kPageTypeOffset, "not an Access database: the first page is not a database definition page");
  }
  cursor.Seek(layout::kSignatureOffset, "the signature");
  const auto signature = cursor.Bytes(layout::kSignatureSize, "the signature");
  const std::string_view signature_text(reinterpret_cast<const char*>(signature.data()), signature.size());
  const bool ace = signature_text == layout::kAceSignature;
  if (!ace && signature_text != layout::kJetSignature) {
    cursor.Fail(layout::kSignatureOffset, "not an Access database: the signature is neither \"Standard Jet DB\" nor \"Standard ACE DB\"");
  }
  cursor.Seek(layout::kVersionOffset, "the version");
  AccessHeader header;
  header.version = cursor.U8("the version");
  switch (header.version) {
    case layout::kVersionJet3: header.format = "Jet 3 (Access 97)"; break;
    case layout::kVersionJet4: header.format = "Jet 4 (Access 2000-2003)"; break;
    case layout::kVersionAce12: header.format = "ACE 12 (Access 2007)"; break;
    case layout::kVersionAce14: header.format = "ACE 14 (Access 2010)"; break;
    case layout::kVersionAce15: header.format = "ACE 15 (Access 2013)"; break;
    case layout::kVersionAce16: header.format = "ACE 16 (Access 2016)"; break;
    case layout::kVersionAce17: header.format = "ACE 17 (Access 2019)"; break;
    default:
      cursor.Fail(layout::kVersionOffset, "unknown database version " + std::to_string(header.version));
  }
  if (ace != (header.version >= layout::kVersionAce12)) {
    cursor.Fail(layout::kVersionOffset, "the version " + std::to_string(header.version) + " does not match the signature");
  }
  header.page_size = header.version == layout::kVersionJet3 ? layout::kJet3PageSize : layout::kJet4PageSize;
  const std::uint64_t needed = std::uint64_t{header.page_size} * (layout::kCatalogPage + 1);
  if (file_size < needed) {
    cursor.Fail(0, "the file holds " + std::to_string(file_size) + " bytes, less than the " + std::to_string(needed) +
                       " of its first " + std::to_string(layout::kCatalogPage + 1) + " pages");
  }
  return header;
}

}  // namespace orvinel::engine::access
