#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace orvinel::sqlgen {

inline constexpr std::string_view kLineEnd = "\r\n";

// The data script's text on its way to the sink, handed over in pieces of a few hundred kilobytes.
class DataOutput {
 public:
  explicit DataOutput(std::function<void(std::string_view)> sink) : m_sink(std::move(sink)) {}

  // The text not yet handed over; rows are appended here directly.
  std::string& Text() { return m_text; }
  void Line(std::string_view text) {
    m_text.append(text);
    m_text.append(kLineEnd);
    FlushWhenFull();
  }
  void FlushWhenFull() {
    if (m_text.size() >= kFlushBytes) Flush();
  }
  void Flush() {
    if (m_text.empty()) return;
    m_sink(m_text);
    m_text.clear();
  }

 private:
  static constexpr std::size_t kFlushBytes = 1 << 18;
  std::function<void(std::string_view)> m_sink;
  std::string m_text;
};

}  // namespace orvinel::sqlgen
