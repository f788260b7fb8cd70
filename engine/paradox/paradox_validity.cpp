#include "engine/paradox/paradox_validity.h"

#include <cstdio>
#include <span>
#include <string>

#include "engine/byte_cursor.h"
#include "engine/code_page.h"
#include "engine/paradox/paradox_check_values.h"
#include "engine/paradox/paradox_field_types.h"
#include "engine/paradox/paradox_layout.h"
#include "engine/table_files.h"

namespace orvinel::engine::paradox {
namespace {

constexpr std::size_t kMaxPictureBytes = DBIMAXPICTLEN + 1;  // with the terminating zero

// Reads one .VAL file; the members keep what every part needs (table, code page, directory).
class ValidityReader {
 public:
  ValidityReader(std::span<const std::uint8_t> bytes, const std::filesystem::path& val_file,
                 const ParadoxHeader& table, int code_page, DirectoryListings* listings)
      : m_cursor(bytes, val_file.string(), BytesEnd::file_end, "check list"),
        m_table(table),
        m_code_page(code_page),
        m_listings(listings) {
    std::error_code error;
    m_directory = std::filesystem::absolute(val_file.parent_path(), error);
    if (error) m_directory = val_file.parent_path();
  }

  ParadoxValidity Read() {
    m_cursor.Seek(layout::kValVersion, "version");  // byte 0, the change count, is not compared: see ReadFooter
    const std::uint8_t version = m_cursor.U8("version");
    m_cursor.Seek(layout::kValCheckCount, "check count");
    const std::uint8_t check_count = m_cursor.U8("check count");
    if (version != layout::kValVersion3 && version < layout::kValVersion4First) {
      m_cursor.Fail(layout::kValVersion, "version " + std::to_string(version) + " is neither 1 (level 3) nor 9 or above");
    }
    const bool level4 = version >= layout::kValVersion4First;

    std::size_t footer_offset = m_cursor.Size();
    std::size_t rint_offset = 0;
    if (level4) {
      m_cursor.Seek(layout::kValFooterOffset, "footer offset");
      footer_offset = m_cursor.U32LE("footer offset");
      m_cursor.Seek(layout::kValRintOffset, "referential-integrity offset");
      rint_offset = m_cursor.U32LE("referential-integrity offset");
      ReadFooter(footer_offset);
    }

    ParadoxValidity validity;
    m_cursor.Seek(layout::kValFirstCheck, "first check");
    for (std::size_t i = 0; i < check_count; ++i) validity.checks.push_back(ReadCheck());
    const std::size_t checks_end = rint_offset != 0 ? rint_offset : footer_offset;
    if (m_cursor.Offset() > checks_end) {
      m_cursor.Fail(m_cursor.Offset(), std::to_string(check_count) + " check records run past the next part at " +
                                           HexOffset(checks_end));
    }
    if (rint_offset != 0) {
      ReadConstraints(rint_offset, validity.constraints);
      if (m_cursor.Offset() > footer_offset) {
        m_cursor.Fail(m_cursor.Offset(), "referential-integrity area runs past the footer at " + HexOffset(footer_offset));
      }
    }
    for (std::size_t i = 0; i < validity.constraints.size(); ++i) {
      validity.constraints[i].iRintNum = static_cast<std::uint16_t>(i + 1);
    }
    return validity;
  }

 private:

  std::size_t FieldCount() const { return m_table.fields.size(); }

  // The footer repeats the field list the checks were written for. It decides whether the .VAL
  // fits the table: same number of fields with the same types and sizes (names may differ after a
  // rename, which leaves the checks valid). The change-count byte is not compared: the field list
  // is the direct test, and the byte's other uses are not known.
  void ReadFooter(std::size_t footer_offset) {
    m_cursor.Seek(footer_offset + layout::kFooterFieldCount, "footer");
    const std::uint16_t count = m_cursor.U16LE("footer field count");
    if (count != FieldCount()) {
      m_cursor.Fail(footer_offset, "the checks were written for " + std::to_string(count) +
                                       " fields; the table has " + std::to_string(FieldCount()));
    }
    m_cursor.U16LE("footer word");
    m_cursor.Seek(footer_offset + layout::kFooterNameBytes, "footer name bytes");
    const std::uint16_t names_bytes = m_cursor.U16LE("footer name bytes");
    m_cursor.Seek(footer_offset + layout::kFooterHeadSize, "footer field numbers");
    m_cursor.Skip(layout::kFieldNumberSize * count, "footer field numbers");
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t offset = m_cursor.Offset();
      const std::uint8_t type = m_cursor.U8("footer field type");
      const std::uint8_t size = m_cursor.U8("footer field size");
      if (type != m_table.fields[i].type || size != m_table.fields[i].size) {
        m_cursor.Fail(offset, "field " + std::to_string(i + 1) + " has type " + std::to_string(type) + " size " +
                                  std::to_string(size) + " here but type " + std::to_string(m_table.fields[i].type) +
                                  " size " + std::to_string(m_table.fields[i].size) + " in the table");
      }
    }
    m_cursor.Skip(names_bytes, "footer table and field names");
  }

  std::string Value(const ParadoxFieldDescriptor& field, std::string_view what) {
    const std::size_t offset = m_cursor.Offset();
    const std::size_t size = ParadoxRecordBytes(field.type, field.size, m_cursor, offset);
    const auto bytes = m_cursor.Bytes(size, what);
    return ParadoxCheckValueText(bytes, field.type, field.size, m_code_page, m_cursor, offset);
  }

  VCHKDesc ReadCheck() {
    const std::size_t start = m_cursor.Offset();
    m_cursor.Seek(start + layout::kCheckFieldIndex, "check field");
    const std::uint8_t field_index = m_cursor.U8("check field");
    if (field_index >= FieldCount()) {
      m_cursor.Fail(start, "check for field " + std::to_string(field_index + 1) + " of a table with " +
                               std::to_string(FieldCount()) + " fields");
    }
    m_cursor.Seek(start + layout::kCheckPictureLength, "picture length");
    const std::uint8_t picture_length = m_cursor.U8("picture length");
    m_cursor.Seek(start + layout::kCheckRequired, "required flag");
    const std::uint8_t required = m_cursor.U8("required flag");
    m_cursor.Seek(start + layout::kCheckLookupFlags, "lookup flags");
    const std::uint8_t lookup_flags = m_cursor.U8("lookup flags");
    m_cursor.Seek(start + layout::kCheckHasLookup, "lookup marker");
    const bool has_lookup = m_cursor.U32LE("lookup marker") != 0;
    m_cursor.Seek(start + layout::kCheckHasMin, "minimum marker");  // past a run-time pointer
    const bool has_min = m_cursor.U32LE("minimum marker") != 0;
    m_cursor.Seek(start + layout::kCheckHasMax, "maximum marker");
    const bool has_max = m_cursor.U32LE("maximum marker") != 0;
    m_cursor.Seek(start + layout::kCheckHasDefault, "default marker");
    const bool has_default = m_cursor.U32LE("default marker") != 0;
    m_cursor.Seek(start + layout::kCheckHasPicture, "picture marker");
    const bool has_picture = m_cursor.U32LE("picture marker") != 0;
    m_cursor.Seek(start + layout::kCheckHeadSize, "check parts");  // lookup, values and picture follow

    VCHKDesc check;
    const ParadoxFieldDescriptor& field = m_table.fields[field_index];
    check.iFldNum = static_cast<std::uint16_t>(field_index + 1);
    check.bRequired = required != 0;
    check.bHasMinVal = has_min;
    check.bHasMaxVal = has_max;
    check.bHasDefVal = has_default;
    if (has_lookup) {
      CopyText(check.szLkupTblName,
               DecodeText(m_cursor.FixedText(layout::kCheckLookupSize, "lookup table name"), m_code_page));
      check.elkupType = static_cast<LKUPType>((lookup_flags & layout::kLookupFlagsMask) + 1);
    }
    if (has_min) CopyText(check.aMinVal, Value(field, "minimum value"));
    if (has_max) CopyText(check.aMaxVal, Value(field, "maximum value"));
    if (has_default) CopyText(check.aDefVal, Value(field, "default value"));
    if (has_picture && picture_length != 0) {
      if (picture_length > kMaxPictureBytes) {
        m_cursor.Fail(start + layout::kCheckPictureLength, "picture of " + std::to_string(picture_length) +
                                                               " bytes exceeds " + std::to_string(kMaxPictureBytes));
      }
      CopyText(check.szPict, DecodeText(m_cursor.FixedText(picture_length, "picture"), m_code_page));
    }
    return check;
  }

  // The other table of a constraint, in this table's directory. The stored name is relative to it;
  // one written on DOS may carry a drive or folder in front, which is dropped only when no file
  // bears the whole name ("\\" and ":" are ordinary characters of a name here). A "/" never leads
  // out of the directory.
  std::string OtherTablePath(std::size_t offset, std::size_t size, std::string_view what) {
    m_cursor.Seek(offset, what);
    std::string name = DecodeText(m_cursor.FixedText(size, what), m_code_page);
    if (const auto cut = name.rfind('/'); cut != std::string::npos) name.erase(0, cut + 1);
    if (const auto cut = name.find_last_of("\\:"); cut != std::string::npos && !FindFileIgnoringCase(m_directory, name, m_listings)) {
      name.erase(0, cut + 1);
    }
    if (name.empty()) m_cursor.Fail(offset, std::string(what) + " is empty");
    return (m_directory / name).string();
  }

  std::string ConstraintName(std::size_t offset) {
    m_cursor.Seek(offset, "constraint name");
    return DecodeText(m_cursor.FixedText(layout::kRintNameSize, "constraint name"), m_code_page);
  }

  RINTQual Rule(std::size_t offset) {
    m_cursor.Seek(offset, "update rule");
    const std::uint16_t rule = m_cursor.U16LE("update rule");
    if (rule != layout::kRuleRestrict && rule != layout::kRuleCascade) {
      m_cursor.Fail(offset, "update rule " + std::to_string(rule) + "; expected 0 (prohibit) or 1 (cascade)");
    }
    return rule == layout::kRuleCascade ? rintCASCADE : rintRESTRICT;
  }

  std::uint16_t LinkFieldCount(std::size_t offset) {
    m_cursor.Seek(offset, "link field count");
    const std::uint16_t count = m_cursor.U16LE("link field count");
    if (count < 1 || count > layout::kRintMaxFields) {
      m_cursor.Fail(offset, "link field count " + std::to_string(count) + " is outside 1 to " +
                                std::to_string(layout::kRintMaxFields));
    }
    return count;
  }

  // Field numbers of a link; `limit` is the field count of the table they point into (0: unknown).
  void LinkFields(std::size_t offset, std::uint16_t count, std::size_t limit, std::uint16_t (&target)[DBIMAXFLDSINKEY]) {
    m_cursor.Seek(offset, "link fields");
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t at = m_cursor.Offset();
      const std::uint16_t number = m_cursor.U16LE("link field");
      if (number == 0 || (limit != 0 && number > limit) || number > layout::kMaxFields) {
        m_cursor.Fail(at, "link field number " + std::to_string(number) + " is outside 1 to " +
                              std::to_string(limit != 0 ? limit : layout::kMaxFields));
      }
      target[i] = number;
    }
  }

  void ReadConstraints(std::size_t rint_offset, std::vector<RINTDesc>& constraints) {
    m_cursor.Seek(rint_offset + layout::kRintDependentCount, "referential-integrity area");
    const std::uint16_t dependent_count = m_cursor.U16LE("dependent constraint count");
    const std::size_t dependents = rint_offset + layout::kRintDependentsStart;
    for (std::size_t i = 0; i < dependent_count; ++i) {
      const std::size_t start = dependents + i * layout::kRintDependentSize;
      m_cursor.Seek(start, "dependent constraint");
      m_cursor.Skip(layout::kRintDependentSize, "dependent constraint");  // the whole record is there
      RINTDesc constraint;
      constraint.eType = rintDEPENDENT;
      CopyText(constraint.szRintName, ConstraintName(start + layout::kRintName));
      CopyText(constraint.szTblName,
               OtherTablePath(start + layout::kRintMasterTable, layout::kRintTableNameSize, "master table name"));
      constraint.eModOp = Rule(start + layout::kRintUpdateRule);
      constraint.eDelOp = rintRESTRICT;  // Paradox stores only the update rule
      constraint.iFldCount = LinkFieldCount(start + layout::kRintFieldCount);
      LinkFields(start + layout::kRintThisFields, constraint.iFldCount, FieldCount(), constraint.aiThisTabFld);
      LinkFields(start + layout::kRintOtherFields, constraint.iFldCount, 0, constraint.aiOthTabFld);
      constraints.push_back(constraint);
    }

    const std::size_t master = dependents + dependent_count * layout::kRintDependentSize;
    m_cursor.Seek(master + layout::kMasterMarker, "master section");
    const std::uint16_t is_master = m_cursor.U16LE("master section marker");
    if (is_master == layout::kMasterAbsent) return;
    if (is_master != layout::kMasterPresent) m_cursor.Fail(master, "master section marker " + std::to_string(is_master) + "; expected 0 or 1");
    RINTDesc master_side;
    master_side.eType = rintMASTER;
    master_side.eDelOp = rintRESTRICT;
    master_side.iFldCount = LinkFieldCount(master + layout::kMasterKeyCount);
    LinkFields(master + layout::kMasterKeyFields, master_side.iFldCount, FieldCount(), master_side.aiThisTabFld);
    m_cursor.Seek(master + layout::kMasterDependentCount, "dependent count");
    const std::uint16_t entry_count = m_cursor.U16LE("dependent count");
    for (std::size_t i = 0; i < entry_count; ++i) {
      const std::size_t start = master + layout::kMasterDependentsStart + i * layout::kMasterEntrySize;
      m_cursor.Seek(start, "dependent entry");
      m_cursor.Skip(layout::kMasterEntrySize, "dependent entry");
      RINTDesc constraint = master_side;
      CopyText(constraint.szRintName, ConstraintName(start + layout::kMasterEntryName));
      CopyText(constraint.szTblName, OtherTablePath(start + layout::kMasterEntryTable, layout::kMasterEntryTableSize,
                                                    "dependent table name"));
      constraint.eModOp = Rule(start + layout::kMasterEntryRule);
      LinkFields(start + layout::kMasterEntryFields, constraint.iFldCount, 0, constraint.aiOthTabFld);
      constraints.push_back(constraint);
    }
    m_cursor.Seek(master + layout::kMasterDependentsStart + entry_count * layout::kMasterEntrySize, "end of the area");
  }

  ByteCursor m_cursor;
  const ParadoxHeader& m_table;
  int m_code_page;
  DirectoryListings* m_listings;
  std::filesystem::path m_directory;
};

}  // namespace

ParadoxValidity ReadParadoxValidity(const std::filesystem::path& val_file, const ParadoxHeader& table, int code_page,
                                    DirectoryListings* listings) {
  if (const std::uint64_t size = FileSize(val_file); size > layout::kMaxValBytes) {
    throw EDBEngineError(DBIERR_HEADERCORRUPT, {{"File", val_file.string()}},
                         "the file holds " + CountOf(size, "byte", "bytes") + "; a validity file holds at most " +
                             std::to_string(layout::kMaxValBytes),
                         "The validity file is too large.");
  }
  return ParseParadoxValidity(ReadFileHead(val_file, layout::kMaxValBytes), val_file, table, code_page, listings);
}

ParadoxValidity ParseParadoxValidity(std::span<const std::uint8_t> bytes, const std::filesystem::path& val_file,
                                     const ParadoxHeader& table, int code_page, DirectoryListings* listings) {
  return ValidityReader(bytes, val_file, table, code_page, listings).Read();
}

}  // namespace orvinel::engine::paradox
