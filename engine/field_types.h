#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvinel::engine {

// The class library's field types, in its ordinal order.
enum TFieldType : std::uint8_t {
  ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD, ftDate,
  ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic, ftFmtMemo, ftParadoxOle,
  ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString, ftLargeint, ftADT, ftArray, ftReference,
  ftDataSet
};
constexpr int kFieldTypeCount = ftDataSet + 1;

// The field types' names as generated code and the SQL map file write them, by ordinal.
constexpr std::array<std::string_view, kFieldTypeCount> FieldTypeNames = {
    "ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean", "ftFloat", "ftCurrency",
    "ftBCD", "ftDate", "ftTime", "ftDateTime", "ftBytes", "ftVarBytes", "ftAutoInc", "ftBlob", "ftMemo",
    "ftGraphic", "ftFmtMemo", "ftParadoxOle", "ftDBaseOle", "ftTypedBinary", "ftCursor", "ftFixedChar",
    "ftWideString", "ftLargeint", "ftADT", "ftArray", "ftReference", "ftDataSet"};

// Index options, in option order.
enum TIndexOption : std::uint8_t {
  ixPrimary, ixUnique, ixDescending, ixCaseInsensitive, ixExpression, ixNonMaintained
};

class TIndexOptions {
 public:
  TIndexOptions() = default;
  TIndexOptions(std::initializer_list<TIndexOption> options) {
    for (const auto option : options) Include(option);
  }
  void Include(TIndexOption option) { m_bits = static_cast<std::uint8_t>(m_bits | (1u << option)); }
  bool Contains(TIndexOption option) const { return (m_bits >> option) & 1u; }
  bool operator==(const TIndexOptions&) const = default;

 private:
  std::uint8_t m_bits = 0;
};

// Table types as a table object is told them; ttDefault lets the file extension decide.
enum TTableType : std::uint8_t { ttDefault, ttParadox, ttDBase, ttASCII, ttFoxPro };

// A field as the dataset layer reports it.
struct TFieldDef {
  std::string Name;
  TFieldType DataType = ftUnknown;
  std::uint16_t Size = 0;
  bool Required = false;
  int Precision = 0;  // total digits of ftBCD fields; 0 elsewhere
  int FieldNo = 0;    // engine field number, from 1
};

// An index as the dataset layer reports it.
struct TIndexDef {
  std::string Name;                     // empty for a Paradox primary index
  std::string Fields;                   // field names joined by ";"; empty for an expression index
  std::vector<std::string> FieldNames;  // the same names as a list: a name may itself hold ";"
  std::string Expression;               // key expression of an expression index
  TIndexOptions Options;
  // With ixUnique, a dBASE/FoxPro UNIQUE tag: its index keeps the first record of each key and the
  // table takes duplicate keys, so the source enforces no uniqueness.
  bool DuplicatesInTable = false;

  // Whether the source refuses a second record of a key of this index.
  bool RefusesDuplicates() const { return Options.Contains(ixUnique) && !DuplicatesInTable; }

  void AddField(const std::string& name) {
    if (!FieldNames.empty()) Fields += ';';
    Fields += name;
    FieldNames.push_back(name);
  }
};

// Whether `field_names` are the fields of the primary index among `indexes`, in any order, letter
// case ignored. The primary key is the one key a table script declares (its other indexes, unique
// ones too, become index statements, which not every server lets a foreign key refer to), so it
// is the only one a foreign key can refer to on every server.
bool IsPrimaryKey(const std::vector<TIndexDef>& indexes, const std::vector<std::string>& field_names);

}  // namespace orvinel::engine
