#include "sqlgen/sql_phrases.h"

#include <array>
#include <charconv>
#include <string_view>
#include <tuple>
#include <utility>

#include "sqlgen/sql_map_file.h"

namespace orvinel::sqlgen {
namespace {

using PhraseMember = std::string tSQLStrings::*;

constexpr auto kPhraseKeys = std::to_array<std::pair<std::string_view, PhraseMember>>({
    {"StartComment", &tSQLStrings::StartComment},
    {"EndComment", &tSQLStrings::EndComment},
    {"CreateTable", &tSQLStrings::CreateTable},
    {"DropTable", &tSQLStrings::DropTable},
    {"CreateDB", &tSQLStrings::CreateDB},
    {"CreateDBUser", &tSQLStrings::CreateDBUser},
    {"DropDB", &tSQLStrings::DropDB},
    {"Default", &tSQLStrings::Default},
    {"Check", &tSQLStrings::Check},
    {"CheckSplit", &tSQLStrings::CheckSplit},
    {"Primary", &tSQLStrings::Primary},
    {"Foreign", &tSQLStrings::Foreign},
    {"Index", &tSQLStrings::Index},
    {"RunScript", &tSQLStrings::RunScript},
    {"Required", &tSQLStrings::Required},
    {"NotRequired", &tSQLStrings::NotRequired},
    {"FieldMask", &tSQLStrings::FieldMask},
    {"EOL", &tSQLStrings::EOL},
    {"UpdateCascade", &tSQLStrings::UpdateCascade},
    {"UpdateRestrict", &tSQLStrings::UpdateRestrict},
    {"BooleanTrue", &tSQLStrings::BooleanTrue},
    {"BooleanFalse", &tSQLStrings::BooleanFalse},
    {"DeleteCascade", &tSQLStrings::DeleteCascade},
    {"DeleteRestrict", &tSQLStrings::DeleteRestrict},
    {"DataBegin", &tSQLStrings::DataBegin},
    {"DataEnd", &tSQLStrings::DataEnd},
    {"DataInsert", &tSQLStrings::DataInsert},
    {"DataCopy", &tSQLStrings::DataCopy},
    {"DataRowSeparator", &tSQLStrings::DataRowSeparator},
    {"DataControl", &tSQLStrings::DataControl},
    {"DataControlText", &tSQLStrings::DataControlText},
    {"DataIdentityStart", &tSQLStrings::DataIdentityStart},
    {"DataIdentityRestart", &tSQLStrings::DataIdentityRestart},
    {"DataPieceFirst", &tSQLStrings::DataPieceFirst},
    {"DataPieceNext", &tSQLStrings::DataPieceNext},
    {"DataPieceValue", &tSQLStrings::DataPieceValue},
    {"DataPieceEnd", &tSQLStrings::DataPieceEnd},
    {"CommentTable", &tSQLStrings::CommentTable},
    {"CommentColumn", &tSQLStrings::CommentColumn},
    {"CommentClause", &tSQLStrings::CommentClause},
    {"View", &tSQLStrings::View},
    {"IndexOn", &tSQLStrings::IndexOn},
    {"IndexUnique", &tSQLStrings::IndexUnique},
    {"IndexDescending", &tSQLStrings::IndexDescending},
    {"IndexDescendingKey", &tSQLStrings::IndexDescendingKey},
    {"IndexCaseInsensitive", &tSQLStrings::IndexCaseInsensitive},
    {"IndexComputed", &tSQLStrings::IndexComputed},
    {"IndexUpper", &tSQLStrings::IndexUpper},
    {"IndexPad", &tSQLStrings::IndexPad},
    {"IndexJoin", &tSQLStrings::IndexJoin},
    {"IndexDateText", &tSQLStrings::IndexDateText},
    {"IndexNumberText", &tSQLStrings::IndexNumberText},
    {"VerifyBegin", &tSQLStrings::VerifyBegin},
    {"VerifyMissing", &tSQLStrings::VerifyMissing},
    {"VerifyTable", &tSQLStrings::VerifyTable},
    {"VerifyEnd", &tSQLStrings::VerifyEnd},
    {"VerifyHash", &tSQLStrings::VerifyHash},
    {"VerifyNumberText", &tSQLStrings::VerifyNumberText},
    {"VerifyJoin", &tSQLStrings::VerifyJoin},
    {"VerifyInteger", &tSQLStrings::VerifyInteger},
    {"VerifyDecimal", &tSQLStrings::VerifyDecimal},
    {"VerifyLogical", &tSQLStrings::VerifyLogical},
    {"VerifyDate", &tSQLStrings::VerifyDate},
    {"VerifyTime", &tSQLStrings::VerifyTime},
    {"VerifyTimestamp", &tSQLStrings::VerifyTimestamp},
    {"VerifyText", &tSQLStrings::VerifyText},
    {"VerifyBinary", &tSQLStrings::VerifyBinary},
});

// A whole number of at least `least`; an empty value gives `fallback`.
std::size_t WholeNumber(std::string_view key, std::string_view value, std::size_t least, std::size_t fallback,
                        std::string_view range) {
  if (value.empty()) return fallback;
  std::size_t number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (error != std::errc() || end != value.data() + value.size() || number < least) {
    throw EPhraseValue(std::string(key) + " must be a whole number " + std::string(range) + ", not \"" +
                       std::string(value) + "\"");
  }
  return number;
}

// A flag's one word, or nothing for its default.
bool FlagSet(std::string_view key, std::string_view value, std::string_view word) {
  if (value.empty()) return false;
  if (value == word) return true;
  throw EPhraseValue(std::string(key) + " must be " + std::string(word) + " or empty, not \"" + std::string(value) +
                     "\"");
}

// Takes the digits of a date part off the front of `text`.
bool TakeNumber(std::string_view& text, int& number) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end == text.data()) return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return true;
}

// "yyyy-mm-dd" (the year may have a sign and more digits).
bool ParseDate(std::string_view text, engine::CivilDate& date) {
  int year = 0;
  int month = 0;
  int day = 0;
  if (!TakeNumber(text, year) || !text.starts_with('-')) return false;
  text.remove_prefix(1);
  if (!TakeNumber(text, month) || !text.starts_with('-')) return false;
  text.remove_prefix(1);
  if (!TakeNumber(text, day) || !text.empty() || month < 1 || month > 12 || day < 1 || day > 31) return false;
  date = {year, static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day)};
  return true;
}

auto DateKey(const engine::CivilDate& date) { return std::make_tuple(date.year, date.month, date.day); }

// A date of a range, "yyyy-mm-dd" or "yyyy-mm-dd BC", taken off the front of `text` with the blank
// after it.
bool TakeRangeDate(std::string_view& text, engine::CivilDate& date, bool& before_christ) {
  const auto blank = text.find(' ');
  if (!ParseDate(text.substr(0, blank), date)) return false;
  text.remove_prefix(blank == std::string_view::npos ? text.size() : blank + 1);
  if (text == "BC" || text.starts_with("BC ")) {
    if (date.year < 1) return false;
    date.year = 1 - date.year;
    before_christ = true;
    text.remove_prefix(std::min<std::size_t>(3, text.size()));
  }
  return true;
}

DateRange ParseDateRange(std::string_view key, std::string_view value) {
  DateRange range;
  if (value.empty()) return range;
  std::string_view rest = value;
  if (!TakeRangeDate(rest, range.first, range.before_christ) || rest.empty() ||
      !TakeRangeDate(rest, range.last, range.before_christ) || !rest.empty() ||
      DateKey(range.first) > DateKey(range.last)) {
    throw EPhraseValue(std::string(key) +
                       " must be two dates yyyy-mm-dd (each may be followed by BC), the first not after the last, "
                       "not \"" + std::string(value) + "\"");
  }
  return range;
}

// "least greatest": two positive numbers, the first not above the second.
DoubleRange ParseDoubleRange(std::string_view value) {
  DoubleRange range;
  if (value.empty()) return range;
  const auto blank = value.find(' ');
  const auto number = [](std::string_view text, double& parsed) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    return error == std::errc() && end == text.data() + text.size() && parsed > 0;
  };
  if (blank == std::string_view::npos || !number(value.substr(0, blank), range.least) ||
      !number(value.substr(blank + 1), range.greatest) || range.least > range.greatest) {
    throw EPhraseValue(
        "DataDoubleRange must be two positive numbers, the least and the greatest magnitude, the first not above "
        "the second, not \"" +
        std::string(value) + "\"");
  }
  return range;
}

std::optional<DigestKind> ParseDigest(std::string_view value) {
  if (value.empty()) return std::nullopt;
  if (value == "MD5") return DigestKind::md5;
  if (value == "SHA3-256") return DigestKind::sha3_256;
  if (value == "ELF64") return DigestKind::elf64;
  throw EPhraseValue("VerifyDigest must be MD5, SHA3-256 or ELF64, not \"" + std::string(value) + "\"");
}

using TypedParser = void (*)(std::string_view value, tSQLStrings& phrases);

constexpr auto kTypedKeys = std::to_array<std::pair<std::string_view, TypedParser>>({
    {"NameLimit",
     [](std::string_view value, tSQLStrings& phrases) {
       phrases.NameLimit = WholeNumber("NameLimit", value, 1, 0, "of bytes from 1");
     }},
    {"DecimalPrecision",
     [](std::string_view value, tSQLStrings& phrases) {
       phrases.DecimalPrecision = WholeNumber("DecimalPrecision", value, 1, 0, "of digits from 1");
     }},
    {"DataDecimalDigits",
     [](std::string_view value, tSQLStrings& phrases) {
       phrases.DataDecimalDigits = WholeNumber("DataDecimalDigits", value, 1, 0, "of digits from 1");
     }},
    {"DataDoubleRange",
     [](std::string_view value, tSQLStrings& phrases) { phrases.DataDoubleRange = ParseDoubleRange(value); }},
    {"DataRows",
     [](std::string_view value, tSQLStrings& phrases) {
       phrases.DataRows = WholeNumber("DataRows", value, 1, 1, "of rows from 1");
     }},
    {"DataLiteralLimit",
     [](std::string_view value, tSQLStrings& phrases) {
       phrases.DataLiteralLimit = WholeNumber("DataLiteralLimit", value, 0, 0, "of characters (0 for no limit)");
     }},
    {"DataInvalid",
     [](std::string_view value, tSQLStrings& phrases) {
       phrases.DataInvalid = FlagSet("DataInvalid", value, "NULL") ? InvalidValues::write_null : InvalidValues::stop;
     }},
    {"DataTextNul",
     [](std::string_view value, tSQLStrings& phrases) {
       phrases.DataTextNul = FlagSet("DataTextNul", value, "NO") ? TextNul::refused : TextNul::held;
     }},
    {"DataDateRange",
     [](std::string_view value, tSQLStrings& phrases) {
       phrases.DataDateRange = ParseDateRange("DataDateRange", value);
     }},
    {"DataTimestampRange",
     [](std::string_view value, tSQLStrings& phrases) {
       phrases.DataTimestampRange = ParseDateRange("DataTimestampRange", value);
     }},
    {"NameTrailingBlanks",
     [](std::string_view value, tSQLStrings& phrases) {
       phrases.NameTrailingBlanks = !FlagSet("NameTrailingBlanks", value, "NO");
     }},
    {"NameEmpty",
     [](std::string_view value, tSQLStrings& phrases) { phrases.NameEmpty = !FlagSet("NameEmpty", value, "NO"); }},
    {"TextCaseSensitive",
     [](std::string_view value, tSQLStrings& phrases) {
       phrases.TextCaseSensitive = !FlagSet("TextCaseSensitive", value, "NO");
     }},
    {"VerifyDigest",
     [](std::string_view value, tSQLStrings& phrases) { phrases.VerifyDigest = ParseDigest(value); }},
});

void BreakMark(std::string& text, const std::string& mark) {
  if (mark.empty()) return;
  for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
    if (mark.size() == 1) {
      text[at] = '_';
    } else {
      text.insert(at + 1, 1, ' ');
    }
  }
}

}  // namespace

std::string CommentText(std::string_view text, const tSQLStrings& phrases) {
  std::string inert(text);
  for (auto& c : inert) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = ' ';
  }
  BreakMark(inert, phrases.StartComment);
  BreakMark(inert, phrases.EndComment);
  return inert;
}

CheckPlacement CheckPlacementOf(const tSQLStrings& phrases) {
  if (phrases.CheckSplit == "FALSE") return CheckPlacement::in_table;
  if (phrases.CheckSplit == "TRUE") return CheckPlacement::separate;
  return CheckPlacement::none;
}

bool ParsePhraseLine(const std::string& line, tSQLStrings& phrases) {
  std::string rest = line;
  std::string key;
  std::string value;
  NextMapField(rest, key);
  NextMapField(rest, value);
  for (const auto& [name, member] : kPhraseKeys) {
    if (key == name) {
      phrases.*member = std::move(value);
      return true;
    }
  }
  for (const auto& [name, parse] : kTypedKeys) {
    if (key == name) {
      parse(value, phrases);
      return true;
    }
  }
  return false;
}

}  // namespace orvinel::sqlgen
