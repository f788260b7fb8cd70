/*
 * Supplies the default way to hand out a long value in pieces, and turns field values into
 * canonical row text. The default ReadPieces and MemoTextInPieces work on whole values held in
 * memory, so they save none; they only give callers one interface. CanonicalValue chooses the text
 * form by the value's kind and hashes raw bytes through Sha256Hex, while CanonicalPieces feeds the
 * same hash piece by piece. Both therefore give the same text for the same bytes, wherever the
 * pieces are cut.
 */
#include "engine/record_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

namespace orvinel::engine {
namespace {

// The whole value, read once, handed out piece by piece.
class WholeValuePieces final : public ValuePieces {
 public:
  explicit WholeValuePieces(std::string bytes) : m_bytes(std::move(bytes)) {}
  // With five bytes "abcde" and `most` 2 the calls give "ab", "cd", "e", then an empty piece and
  // false. `most` must be above 0, because a zero-length piece is reported as the end.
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
  // Leaves `text` alone, because MemoText needs the memo's bytes in one run; the caller sees no
  // text before Finish.
  void Decode(std::string_view bytes, std::string& /*text*/) override { m_bytes.append(bytes); }
  // MemoText replaces what its target holds, so the text is made in a string of its own and then
  // appended, which keeps what the caller has gathered in `text`.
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

// Only the value's `text` is carried over. A null gives no bytes, just as an empty value does, so
// a caller that must tell them apart has to look at ReadValue's kind.
std::unique_ptr<ValuePieces> RecordReader::ReadPieces(int index) {
  FieldValue value;
  ReadValue(index, value);
  return std::make_unique<WholeValuePieces>(value.kind == FieldValue::Kind::null ? std::string() : std::move(value.text));
}

// The result keeps a reference to this reader, which must outlive it.
std::unique_ptr<MemoTextPieces> RecordReader::MemoTextInPieces(int /*index*/) {
  return std::make_unique<WholeMemoText>(*this);
}

namespace {

// The formatted text must stay within 63 characters: snprintf returns the length the full text
// would have, and that length is used to copy from the buffer.
std::string Printf(const char* format, auto... arguments) {
  char buffer[64];
  const int length = std::snprintf(buffer, sizeof buffer, format, arguments...);
  return std::string(buffer, static_cast<std::size_t>(length));
}

std::string DateText(const CivilDate& date) { return Printf("%04d-%02d-%02d", date.year, date.month, date.day); }

// 45296789 gives "12:34:56.789". The hours are not reduced to a day, so 86400000 would give
// "24:00:00.000".
std::string TimeText(std::int32_t millisecond) {
  return Printf("%02d:%02d:%02d.%03d", millisecond / 3600000, millisecond / 60000 % 60, millisecond / 1000 % 60,
                millisecond % 1000);
}

// Escaping the backslash itself keeps the form unambiguous: a text made of a backslash and N comes
// out with two backslashes and so differs from the mark for null.
std::string EscapedText(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '\t': escaped += "\\t"; break;
      case '\n': escaped += "\\n"; break;
      case '\r': escaped += "\\r"; break;
      case '\\': escaped += "\\\\"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

// SHA-256 as FIPS 180-4 describes it.
class Sha256 {
 public:
  void Add(std::string_view bytes) {
    for (const char c : bytes) {
      m_block[m_filled++] = static_cast<std::uint8_t>(c);
      if (m_filled == kBlockBytes) Compress();
    }
    m_length += bytes.size();
  }

  // Pads and compresses in the object's own state, so it may be called once, after the last Add.
  std::array<std::uint8_t, 32> Digest() {
    const std::uint64_t bits = m_length * 8;
    m_block[m_filled++] = 0x80;
    // The bit count needs the last 8 bytes of a block. After 55 message bytes the 0x80 brings the
    // fill to 56 and the count still fits; after 56 it is 57, so this block is filled with zeros
    // and the count goes into another.
    if (m_filled > kBlockBytes - 8) {
      while (m_filled < kBlockBytes) m_block[m_filled++] = 0;
      Compress();
    }
    while (m_filled < kBlockBytes - 8) m_block[m_filled++] = 0;
    for (int shift = 56; shift >= 0; shift -= 8) m_block[m_filled++] = static_cast<std::uint8_t>(bits >> shift);
    Compress();
    std::array<std::uint8_t, 32> digest{};
    for (std::size_t word = 0; word < 8; ++word) {
      for (std::size_t byte = 0; byte < 4; ++byte) {
        digest[word * 4 + byte] = static_cast<std::uint8_t>(m_state[word] >> (24 - 8 * byte));
      }
    }
    return digest;
  }

 private:
  static constexpr std::size_t kBlockBytes = 64;
  static constexpr std::array<std::uint32_t, 64> kRounds = {
      0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
      0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
      0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
      0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
      0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
      0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
      0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
      0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

  // `n` must lie between 1 and 31, since a shift by 32 is undefined.
  static std::uint32_t Rotate(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

  void Compress() {
    std::array<std::uint32_t, 64> w{};
    for (std::size_t i = 0; i < 16; ++i) {
      w[i] = static_cast<std::uint32_t>(m_block[4 * i]) << 24 | static_cast<std::uint32_t>(m_block[4 * i + 1]) << 16 |
             static_cast<std::uint32_t>(m_block[4 * i + 2]) << 8 | m_block[4 * i + 3];
    }
    for (std::size_t i = 16; i < 64; ++i) {
      const std::uint32_t s0 = Rotate(w[i - 15], 7) ^ Rotate(w[i - 15], 18) ^ (w[i - 15] >> 3);
      const std::uint32_t s1 = Rotate(w[i - 2], 17) ^ Rotate(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    // Works on copies, because the state from before the block is added back after the rounds.
    auto [a, b, c, d, e, f, g, h] = m_state;
    for (std::size_t i = 0; i < 64; ++i) {
      const std::uint32_t t1 =
          h + (Rotate(e, 6) ^ Rotate(e, 11) ^ Rotate(e, 25)) + ((e & f) ^ (~e & g)) + kRounds[i] + w[i];
      const std::uint32_t t2 = (Rotate(a, 2) ^ Rotate(a, 13) ^ Rotate(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
      // The moves run from h down to b so that each takes its neighbour's value from before this
      // round; t1 and t2 are computed first for the same reason.
      h = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + t2;
    }
    const std::array<std::uint32_t, 8> add = {a, b, c, d, e, f, g, h};
    for (std::size_t i = 0; i < 8; ++i) m_state[i] += add[i];
    m_filled = 0;
  }

  std::array<std::uint32_t, 8> m_state = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                          0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::array<std::uint8_t, kBlockBytes> m_block{};
  std::size_t m_filled = 0;
  std::uint64_t m_length = 0;
};

}  // namespace

std::string Sha256Hex(std::string_view bytes) {
  Sha256 hash;
  hash.Add(bytes);
  std::string hex;
  for (const std::uint8_t byte : hash.Digest()) hex += Printf("%02x", byte);
  return hex;
}

std::string CanonicalPieces(ValuePieces& pieces) {
  constexpr std::size_t kPieceBytes = 1 << 18;
  Sha256 hash;
  std::uint64_t length = 0;
  for (std::string piece; pieces.Next(piece, kPieceBytes);) {
    hash.Add(piece);
    length += piece.size();
  }
  // Asked only after the loop, since a reader may come upon undecodable bytes in a late piece; the
  // hash of the pieces before it is then dropped.
  if (const std::string failure = pieces.Failure(); !failure.empty()) return "!" + failure;
  std::string text = "sha256:";
  for (const std::uint8_t byte : hash.Digest()) text += Printf("%02x", byte);
  return text + ":" + std::to_string(length);
}

std::string CanonicalValue(const FieldValue& value) {
  using Kind = FieldValue::Kind;
  switch (value.kind) {
    case Kind::null: return "\\N";
    case Kind::integer: return std::to_string(value.integer);
    // Negative zero equals 0 and so also gives "0" rather than "-0". Fifteen digits hide binary
    // rounding: 0.1 + 0.2 gives "0.3".
    case Kind::number: return value.number == 0 ? "0" : Printf("%.15g", value.number);
    case Kind::decimal: return value.text;
    case Kind::boolean: return value.integer ? "t" : "f";
    case Kind::date: return DateText(value.date);
    case Kind::time: return TimeText(value.millisecond);
    case Kind::timestamp: return DateText(value.date) + " " + TimeText(value.millisecond);
    case Kind::text: return EscapedText(value.text);
    case Kind::bytes: return "sha256:" + Sha256Hex(value.text) + ":" + std::to_string(value.text.size());
    case Kind::invalid: return "!" + value.text;
  }
  return {};
}

}  // namespace orvinel::engine
