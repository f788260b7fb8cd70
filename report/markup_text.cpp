#include "report/markup_text.h"

namespace orvinel::report {
namespace {

constexpr unsigned char kDelete = 0x7F;
constexpr char32_t kControlPictures = 0x2400;      // U+2400 SYMBOL FOR NULL, then one per C0 control
constexpr char32_t kDeletePicture = 0x2421;

// What can open markup inside a line: emphasis, code, links and images, HTML, entities, table
// cell borders, strike-through and a heading's closing hashes.
bool OpensMarkup(char c) {
  constexpr std::string_view kMarkup = "\\`*_[]<>|&#~!";
  return kMarkup.find(c) != std::string_view::npos;
}

void AppendPicture(std::string& text, char32_t picture) {
  // Every control picture lies in U+2400..U+243F: three bytes of UTF-8.
  text += static_cast<char>(0xE0 | (picture >> 12));
  text += static_cast<char>(0x80 | ((picture >> 6) & 0x3F));
  text += static_cast<char>(0x80 | (picture & 0x3F));
}

}  // namespace

std::string VisibleText(std::string_view text) {
  std::string visible;
  visible.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20) {
      AppendPicture(visible, kControlPictures + byte);
    } else if (byte == kDelete) {
      AppendPicture(visible, kDeletePicture);
    } else {
      visible += c;
    }
  }
  return visible;
}

std::string MarkdownText(std::string_view text) {
  std::string escaped;
  for (const char c : VisibleText(text)) {
    if (OpensMarkup(c)) escaped += '\\';
    escaped += c;
  }
  return escaped;
}

std::string HtmlText(std::string_view text) {
  std::string escaped;
  for (const char c : VisibleText(text)) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&#39;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

std::string HeadingSlug(std::string_view text) {
  std::string slug;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c >= 'A' && c <= 'Z') {
      slug += static_cast<char>(c - 'A' + 'a');
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || byte >= 0x80) {
      slug += c;
    } else if (c == ' ') {
      slug += '-';
    }
  }
  return slug;
}

}  // namespace orvinel::report
