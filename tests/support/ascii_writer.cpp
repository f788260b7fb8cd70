#include "tests/support/ascii_writer.h"

#include "tests/support/temp_directory.h"

namespace orvinel::testing {

std::string SchemaText(const std::string& table_name, const std::vector<AsciiField>& fields,
                       const AsciiLayout& layout) {
  std::string text = "[" + table_name + "]\r\nFILETYPE = " + (layout.varying ? "VARYING" : "FIXED") +
                     "\r\nCHARSET = " + layout.charset + "\r\n";
  if (layout.varying) {
    text += std::string("DELIMITER = ") + layout.delimiter + "\r\nSEPARATOR = " + layout.separator + "\r\n";
  }
  int offset = 0;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const auto& field = fields[i];
    text += "Field" + std::to_string(i + 1) + " = " + field.name + "," + field.type + "," + std::to_string(field.width) +
            "," + std::to_string(field.decimals) + "," + std::to_string(offset) + "\r\n";
    offset += field.width;
  }
  return text;
}

void WriteAsciiTable(const std::filesystem::path& directory, const std::string& base,
                     const std::vector<AsciiField>& fields, const std::vector<std::string>& lines,
                     const AsciiLayout& layout) {
  std::string data;
  for (const auto& line : lines) data += line + "\r\n";
  WriteFileBytes(directory / (base + ".TXT"), std::vector<std::uint8_t>(data.begin(), data.end()));
  const std::string schema = SchemaText(base, fields, layout);
  WriteFileBytes(directory / (base + ".SCH"), std::vector<std::uint8_t>(schema.begin(), schema.end()));
}

}  // namespace orvinel::testing
