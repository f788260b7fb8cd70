#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "common/line_sink.h"

namespace orvinel {

// Lines kept in an unnamed temporary file until they are copied out: a text that must wait for
// the rest of its output (a part written after a heading that needs every table) takes no memory
// that grows with it. The file goes when the object does. Errors raise EFileError.
class SpooledLines final : public LineStore {
 public:
  SpooledLines();
  ~SpooledLines() override;
  SpooledLines(const SpooledLines&) = delete;
  SpooledLines& operator=(const SpooledLines&) = delete;

  using LineSink::Add;
  void Add(std::string_view line) override;
  void CopyTo(LineSink& sink) const override { CopyTo(sink, 0, m_bytes); }
  // Where the next line will start: a mark for copying out a part.
  std::uint64_t End() const { return m_bytes; }
  // The lines between two marks that End gave.
  void CopyTo(LineSink& sink, std::uint64_t from, std::uint64_t to) const;

 private:
  std::FILE* m_file = nullptr;
  std::uint64_t m_bytes = 0;
  // Set by a copy, which leaves the file where it stopped reading: the next line added goes
  // back to the end first, copies one after another seek only to where they start.
  mutable bool m_read_since_added = false;
};

}  // namespace orvinel
