#include "tests/support/paradox_field_encoding.h"

#include <iconv.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace orvinel::testing {
namespace {

// Values in the sortable encoding: big-endian, sign bit flipped, all zero = blank.
std::vector<std::uint8_t> BigEndian(std::uint64_t value, std::size_t bytes) {
  std::vector<std::uint8_t> out(bytes);
  for (std::size_t i = 0; i < bytes; ++i) out[bytes - 1 - i] = static_cast<std::uint8_t>(value >> (8 * i));
  return out;
}

std::vector<std::uint8_t> SortableInteger(std::int64_t value, std::size_t bytes) {
  const std::uint64_t sign = std::uint64_t{1} << (bytes * 8 - 1);
  return BigEndian(static_cast<std::uint64_t>(value) ^ sign, bytes);
}

std::vector<std::uint8_t> SortableDouble(double value) {
  std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  bits = std::signbit(value) ? ~bits : bits | (std::uint64_t{1} << 63);
  return BigEndian(bits, 8);
}

long long ParseInteger(const std::string& text) {
  long long value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
    throw std::invalid_argument("not an integer: " + text);
  }
  return value;
}

double ParseDouble(const std::string& text) {
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
    throw std::invalid_argument("not a number: " + text);
  }
  return value;
}

// Day number with 1 = 1 January of year 1 (proleptic Gregorian).
std::int64_t DayNumber(const std::string& date) {
  int year = 0, month = 0, day = 0;
  if (std::sscanf(date.c_str(), "%d-%d-%d", &year, &month, &day) != 3) throw std::invalid_argument("not a date: " + date);
  const std::int64_t y = month <= 2 ? year - 1 : year;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t year_of_era = y - era * 400;
  const std::int64_t day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  const std::int64_t days_since_1970 = era * 146097 + day_of_era - 719468;
  return days_since_1970 + 719163;
}

// "hh:mm:ss" or "hh:mm:ss.mmm".
std::int64_t Milliseconds(const std::string& time) {
  int hours = 0, minutes = 0, seconds = 0, milliseconds = 0;
  const int parts = std::sscanf(time.c_str(), "%d:%d:%d.%3d", &hours, &minutes, &seconds, &milliseconds);
  if (parts < 3) throw std::invalid_argument("not a time: " + time);
  return ((hours * 60LL + minutes) * 60 + seconds) * 1000 + milliseconds;
}

std::vector<std::uint8_t> Bcd(const std::string& text, int decimals) {
  const bool negative = !text.empty() && text[0] == '-';
  const std::string unsigned_text = negative ? text.substr(1) : text;
  const auto point = unsigned_text.find('.');
  std::string whole = unsigned_text.substr(0, point);
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  std::string fraction = point == std::string::npos ? "" : unsigned_text.substr(point + 1);
  if (fraction.size() > static_cast<std::size_t>(decimals)) throw std::invalid_argument("too many decimals: " + text);
  fraction.append(static_cast<std::size_t>(decimals) - fraction.size(), '0');
  std::string digits = whole + fraction;
  if (digits.size() > 32) throw std::invalid_argument("too many digits: " + text);
  digits.insert(0, 32 - digits.size(), '0');
  std::vector<std::uint8_t> out(17);
  out[0] = static_cast<std::uint8_t>((negative ? 0x00 : 0x80) | 0x40 | decimals);
  for (std::size_t i = 0; i < 16; ++i) {
    const auto byte = static_cast<std::uint8_t>(((digits[2 * i] - '0') << 4) | (digits[2 * i + 1] - '0'));
    out[i + 1] = negative ? static_cast<std::uint8_t>(~byte) : byte;
  }
  return out;
}

}  // namespace

// UTF-8 text in the table's code page (0: the UTF-8 bytes as they are).
std::string EncodeParadoxText(const std::string& text, int code_page) {
  if (code_page == 0 || code_page == 65001) return text;
  const std::string name = "CP" + std::to_string(code_page);
  iconv_t converter = ::iconv_open(name.c_str(), "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) throw std::invalid_argument("no converter for " + name);
  std::string input = text;
  std::string output(input.size() * 4 + 4, '\0');
  char* in = input.data();
  std::size_t in_left = input.size();
  char* out = output.data();
  std::size_t out_left = output.size();
  const std::size_t result = ::iconv(converter, &in, &in_left, &out, &out_left);
  ::iconv_close(converter);
  if (result == static_cast<std::size_t>(-1)) throw std::invalid_argument("'" + text + "' has no form in " + name);
  output.resize(output.size() - out_left);
  return output;
}

ParadoxFieldLayout ParadoxLayoutOf(const ParadoxFieldFixture& field) {
  const auto sized = [&](std::uint8_t code, int low, int high) {
    if (field.size < low || field.size > high) {
      throw std::invalid_argument("field " + field.name + ": size " + std::to_string(field.size) + " out of range");
    }
    return ParadoxFieldLayout{code, static_cast<std::uint8_t>(field.size), static_cast<std::size_t>(field.size)};
  };
  const auto blob = [&](std::uint8_t code) {
    if (field.size < 0 || field.size > 240) throw std::invalid_argument("field " + field.name + ": leader out of range");
    const auto size_byte = static_cast<std::uint8_t>(field.size + 10);
    return ParadoxFieldLayout{code, size_byte, size_byte};
  };
  switch (field.type) {
    case 'A': return sized(0x01, 1, 255);
    case 'D': return {0x02, 4, 4};
    case 'S': return {0x03, 2, 2};
    case 'I': return {0x04, 4, 4};
    case '$': return {0x05, 8, 8};
    case 'N': return {0x06, 8, 8};
    case 'L': return {0x09, 1, 1};
    case 'M': return blob(0x0C);
    case 'B': return blob(0x0D);
    case 'F': return blob(0x0E);
    case 'O': return blob(0x0F);
    case 'G': return blob(0x10);
    case 'T': return {0x14, 4, 4};
    case '@': return {0x15, 8, 8};
    case '+': return {0x16, 4, 4};
    case '#': {
      if (field.size < 0 || field.size > 32) throw std::invalid_argument("field " + field.name + ": decimals out of range");
      return {0x17, static_cast<std::uint8_t>(field.size), 17};
    }
    case 'Y': return sized(0x18, 1, 255);
  }
  throw std::invalid_argument(std::string("unknown field type letter ") + field.type);
}

std::vector<std::uint8_t> EncodeParadoxValue(const ParadoxFieldFixture& field, const std::string& text, int code_page) {
  const ParadoxFieldLayout layout = ParadoxLayoutOf(field);
  if (text.empty()) return std::vector<std::uint8_t>(layout.record_bytes, 0);
  switch (field.type) {
    case 'A': {
      const std::string stored = EncodeParadoxText(text, code_page);
      if (stored.size() > layout.record_bytes) throw std::invalid_argument("value too long for " + field.name);
      std::vector<std::uint8_t> out(stored.begin(), stored.end());
      out.resize(layout.record_bytes, 0);
      return out;
    }
    case 'S': return SortableInteger(ParseInteger(text), 2);
    case 'I':
    case '+': return SortableInteger(ParseInteger(text), 4);
    case 'N':
    case '$': return SortableDouble(ParseDouble(text));
    case 'L':
      if (text != "TRUE" && text != "FALSE") throw std::invalid_argument("not a logical: " + text);
      return {static_cast<std::uint8_t>(text == "TRUE" ? 0x81 : 0x80)};
    case 'D': return SortableInteger(DayNumber(text), 4);
    case 'T': return SortableInteger(Milliseconds(text), 4);
    case '@': {
      const auto space = text.find(' ');
      if (space == std::string::npos) throw std::invalid_argument("not a timestamp: " + text);
      const std::int64_t ms = DayNumber(text.substr(0, space)) * 86'400'000 + Milliseconds(text.substr(space + 1));
      return SortableDouble(static_cast<double>(ms));
    }
    case '#': return Bcd(text, field.size);
    case 'Y': {
      if (text.size() > layout.record_bytes) throw std::invalid_argument("value too long for " + field.name);
      std::vector<std::uint8_t> out(text.begin(), text.end());
      out.resize(layout.record_bytes, 0);
      return out;
    }
  }
  throw std::invalid_argument("field " + field.name + " cannot hold a check value");
}

}  // namespace orvinel::testing
