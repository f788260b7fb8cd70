#pragma once

#include <string>
#include <string_view>

namespace orvinel::report {

// Names and values come from the files and are treated as hostile: these turn them into text that
// shows exactly what they hold and can neither break a table nor inject markup.

// Control characters shown as their Unicode control pictures (tab as U+2409, line feed as U+240A),
// so a name with a line break stays on its line and the break stays visible.
std::string VisibleText(std::string_view text);

// Visible text with every character that can open markup backslash-escaped: no emphasis, link,
// HTML, code span or table cell border can come from it.
std::string MarkdownText(std::string_view text);

// Visible text with &, <, >, " and ' as character references: safe in element text and quoted attributes.
std::string HtmlText(std::string_view text);

// The anchor that common code-hosting sites give a Markdown heading of that text: lower case,
// spaces as "-", punctuation dropped (letters beyond ASCII kept).
std::string HeadingSlug(std::string_view text);

}  // namespace orvinel::report
