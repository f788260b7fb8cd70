#include "report/doc_format.h"

#include <string>

namespace orvinel::report {
namespace {

std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (auto& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

}  // namespace

std::optional<DocFormat> DocFormatNamed(std::string_view name) {
  const std::string upper = UpperAscii(name);
  if (upper == "TEXT") return DocFormat::Text;
  if (upper == "MARKDOWN") return DocFormat::Markdown;
  if (upper == "HTML") return DocFormat::Html;
  return std::nullopt;
}

DocFormat DocFormatOfFile(const std::filesystem::path& file) {
  const std::string extension = UpperAscii(file.extension().string());
  if (extension == ".MD" || extension == ".MARKDOWN") return DocFormat::Markdown;
  if (extension == ".HTML" || extension == ".HTM") return DocFormat::Html;
  return DocFormat::Text;
}

}  // namespace orvinel::report
