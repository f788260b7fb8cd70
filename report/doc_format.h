#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace orvinel::report {

// The forms the documentation can be written in.
enum class DocFormat { Text, Markdown, Html };

// The format a DOCFORMAT value names: TEXT, MARKDOWN or HTML, letter case ignored; none otherwise.
std::optional<DocFormat> DocFormatNamed(std::string_view name);

// The format a documentation file's extension suggests: .md or .markdown Markdown, .html or .htm
// HTML (letter case ignored), anything else the text report.
DocFormat DocFormatOfFile(const std::filesystem::path& file);

}  // namespace orvinel::report
