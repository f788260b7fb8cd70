#include "engine/record_reader.h"

#include <algorithm>

namespace orvinel::engine {
namespace {

// The whole value, read once, handed out piece by piece.
class WholeValuePieces final : public ValuePieces {
 public:
  explicit WholeValuePieces(std::string bytes) : m_bytes(std::move(bytes)) {}
  bool Next(std::string& piece, std::size_t most) override {
    const std::size_t length = std::min(most, m_bytes.size() - m_at);
    piece.assign(m_bytes, m_at, length);
    m_at += length;
    return length > 0;
  }

 private:
  std::string m_bytes;
  std::size_t m_at = 0;
};

// Gathers the memo's bytes and gives its text at the end.
class WholeMemoText final : public MemoTextPieces {
 public:
  explicit WholeMemoText(RecordReader& reader) : m_reader(reader) {}
  void Decode(std::string_view bytes, std::string& /*text*/) override { m_bytes.append(bytes); }
  void Finish(std::string& text) override {
    std::string whole;
    m_reader.MemoText(m_bytes, whole);
    text += whole;
    m_bytes.clear();
  }

 private:
  RecordReader& m_reader;
  std::string m_bytes;
};

}  // namespace

std::unique_ptr<ValuePieces> RecordReader::ReadPieces(int index) {
  FieldValue value;
  ReadValue(index, value);
  return std::make_unique<WholeValuePieces>(value.kind == FieldValue::Kind::null ? std::string() : std::move(value.text));
}

std::unique_ptr<MemoTextPieces> RecordReader::MemoTextInPieces(int /*index*/) {
  return std::make_unique<WholeMemoText>(*this);
}

}  // namespace orvinel::engine
