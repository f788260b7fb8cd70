#pragma once

#include <string_view>

#include "common/line_list.h"

namespace orvinel {

// Where a generator's lines go, one at a time and in order: a line list the window shows, or a
// file written as the text grows, so that a long text need not be held whole.
class LineSink {
 public:
  virtual ~LineSink() = default;
  virtual void Add(std::string_view line) = 0;
  void Add(const LineList& lines) {
    for (const auto& line : lines) Add(line);
  }
};

// Appends to a line list.
class LineListSink final : public LineSink {
 public:
  explicit LineListSink(LineList& lines) : m_lines(lines) {}
  using LineSink::Add;
  void Add(std::string_view line) override { m_lines.emplace_back(line); }

 private:
  LineList& m_lines;
};

// Drops every line: for a text nobody asked for.
class DiscardedLines final : public LineSink {
 public:
  using LineSink::Add;
  void Add(std::string_view) override {}
};

// Lines that can be written out again, in order.
class LineSource {
 public:
  virtual ~LineSource() = default;
  virtual void CopyTo(LineSink& sink) const = 0;
};

// A line list read as a source.
class LineListSource final : public LineSource {
 public:
  explicit LineListSource(const LineList& lines) : m_lines(lines) {}
  void CopyTo(LineSink& sink) const override { sink.Add(m_lines); }

 private:
  const LineList& m_lines;
};

// Lines kept to be written out later.
class LineStore : public LineSink, public LineSource {
 public:
  using LineSink::Add;
};

// Kept in memory.
class LineListStore final : public LineStore {
 public:
  using LineSink::Add;
  void Add(std::string_view line) override { m_lines.emplace_back(line); }
  void CopyTo(LineSink& sink) const override { sink.Add(m_lines); }

 private:
  LineList m_lines;
};

}  // namespace orvinel
