// Reads every table of the real-world dBASE and FoxPro samples and compares it with the decoded
// structure written down beside them (EXPECTED.md). Skips when the samples are not there.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "common/ascii_text.h"
#include "engine/dbase/dbase_table.h"
#include "engine/dbase/dbf_header.h"
#include "engine/dbase/level7_properties.h"
#include "engine/dbi_errors.h"
#include "engine/table_files.h"
#include "tests/support/temp_directory.h"

namespace orvinel::engine {
namespace {

using namespace dbase;

struct ExpectedField {
  std::string name;
  char type = ' ';
  int width = 0;
  int decimals = 0;
  bool binary = false;  // Visual FoxPro's "binary" field flag: no code page
};

// One row of a tag table. The expression is kept as written; the test later compares it with the
// field names to tell a plain field key from an expression.
struct ExpectedTag {
  std::string name;
  std::string expression;
  bool unique = false;
  bool descending = false;
};

struct ExpectedFile {
  std::string path;  // relative to the samples folder
  int version = -1;
  int table_flags = 0;
  std::vector<ExpectedField> fields;
  std::vector<ExpectedTag> tags;
  // A database container: the long field names of each of its tables, by the table's file name.
  std::map<std::string, std::vector<std::string>> long_names;
};

// Splits one table row at its bars. The first bar is cut off before splitting and the closing one
// ends the last cell, so "| 1 | `NAME` | C |" gives "1", "NAME", "C". The line must not be empty,
// because substr(1) would throw; the caller passes only lines that begin with a bar and a blank.
std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream row(line.substr(1));
  std::string cell;
  while (std::getline(row, cell, '|')) {
    const auto first = cell.find_first_not_of(' ');
    const auto last = cell.find_last_not_of(' ');
    // A cell of blanks alone has no first character, and substr(npos) would throw. It stays in the
    // list as an empty cell so that the later cells keep their column positions.
    cell = first == std::string::npos ? "" : cell.substr(first, last - first + 1);
    // The size test keeps a lone backquote from being taken for both the opening and the closing
    // one.
    if (cell.size() >= 2 && cell.front() == '`' && cell.back() == '`') cell = cell.substr(1, cell.size() - 2);
    cells.push_back(cell);
  }
  return cells;
}

std::vector<ExpectedFile> ReadExpectations(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<ExpectedFile> files;
  std::vector<std::string> header;
  std::string line;
  std::string previous;
  std::string long_names_of;  // the table file whose long names follow
  while (std::getline(in, line)) {
    if (line.rfind("### `", 0) == 0) {
      files.emplace_back();
      files.back().path = line.substr(5, line.size() - 6);
      header.clear();
      continue;
    }
    if (files.empty()) continue;
    ExpectedFile& current = files.back();
    if (const auto at = line.find("Version byte 0x"); at != std::string::npos) {
      current.version = std::stoi(line.substr(at + 13, 4), nullptr, 16);
    }
    if (const auto at = line.find("table flags) = 0x"); at != std::string::npos) {
      current.table_flags = std::stoi(line.substr(at + 15, 4), nullptr, 16);
    }
    if (const auto at = line.find(", file `"); at != std::string::npos && line.ends_with("`):")) {
      long_names_of = line.substr(at + 8, line.size() - at - 8 - 3);
    }
    // A table's header is the row above its |--- line; only field lists (with a Len column), tag
    // lists and a container's long names are read, other tables (its objects) are passed over.
    if (line.rfind("|---", 0) == 0) {
      header = Cells(previous);
      const bool fields = !header.empty() && header[0] == "#" &&
                          std::find(header.begin(), header.end(), "Len") != header.end();
      const bool tags = !header.empty() && header[0] == "Tag";
      const bool long_names = std::find(header.begin(), header.end(), "Long name") != header.end();
      if (!fields && !tags && !long_names) header.clear();
      continue;
    }
    previous = line;
    if (line.rfind("| ", 0) != 0) header.clear();
    if (header.empty()) continue;
    const auto cells = Cells(line);
    std::map<std::string, std::string> row;
    for (std::size_t i = 0; i < header.size() && i < cells.size(); ++i) row[header[i]] = cells[i];
    if (row.contains("Long name")) {
      current.long_names[long_names_of].push_back(row["Long name"]);
    } else if (header[0] == "#") {
      current.fields.push_back({row["Name"], row["Type"].empty() ? ' ' : row["Type"][0], std::stoi(row["Len"]),
                                std::stoi(row["Dec"]), row["Notes"].find("binary") != std::string::npos});
    } else {
      current.tags.push_back({row["Tag"], row["Key expression"], row["Unique"] == "yes", row["Descending"] == "yes"});
    }
  }
  return files;
}

// What the engine reports for a field of that letter (with ENABLE BCD, as by default).
std::pair<TFieldType, int> Reported(const ExpectedField& field, int version) {
  const bool visual_foxpro = version >= 0x30 && version <= 0x32;
  const bool foxpro = visual_foxpro || version == 0xF5 || version == 0xFB;
  const bool binary = visual_foxpro && field.binary;
  switch (field.type) {
    case 'C': return {binary ? ftBytes : ftString, field.width};
    case 'V': return {binary ? ftVarBytes : ftString, field.width};
    case 'N': case 'F': return {ftBCD, field.decimals};
    case 'D': return {ftDate, 0};
    case 'L': return {ftBoolean, 0};
    case 'M': return {binary ? ftBlob : ftMemo, 0};
    case 'B': return {visual_foxpro ? ftFloat : ftBlob, 0};
    case 'G': return {foxpro ? ftBlob : ftDBaseOle, 0};
    case 'I': return {ftInteger, 0};
    case '+': return {ftAutoInc, 0};
    case '@': case 'T': return {ftDateTime, 0};
    case 'O': return {ftFloat, 0};
    case 'Y': return {ftCurrency, 0};
    case 'W': return {ftBlob, 0};
    case 'Q': return {ftVarBytes, field.width};
    default: return {ftUnknown, -1};
  }
}

// Each test gets its own fixture object, so EXPECTED.md is parsed again before each one.
class DbaseRealWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = testing::RealWorldDirectory("dbase");
    // Skipping in SetUp also keeps the test body from running; the bodies rely on a folder that
    // exists.
    if (m_folder.empty()) GTEST_SKIP() << "the real-world samples (../shared/realworld/dbase) are not here";
    m_expected = ReadExpectations(m_folder / "EXPECTED.md");
    ASSERT_FALSE(m_expected.empty());
  }

  // Compares the path exactly, including case, and gives null when there is no section. The
  // pointer refers into m_expected and holds as long as that vector is left alone.
  const ExpectedFile* Expected(const std::string& path) const {
    for (const auto& file : m_expected) {
      if (file.path == path) return &file;
    }
    return nullptr;
  }

  std::filesystem::path m_folder;
  std::vector<ExpectedFile> m_expected;
};

TEST_F(DbaseRealWorld, EveryTableReadsAsDecoded) {
  int tables = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder)) {
    if (UpperAscii(entry.path().extension().string()) != ".DBF") continue;
    const std::string relative = std::filesystem::relative(entry.path(), m_folder).string();
    SCOPED_TRACE(relative);
    const ExpectedFile* expected = Expected(relative);
    ASSERT_NE(expected, nullptr) << "no decoded structure for this file";
    const std::filesystem::path directory = entry.path().parent_path();
    const std::string base = entry.path().stem().string();
    const bool index_flagged = (expected->table_flags & 1) != 0 && expected->version != 0x02;
    const bool index_present = FindFileIgnoringCase(directory, base + ".MDX", nullptr).has_value() ||
                               FindFileIgnoringCase(directory, base + ".CDX", nullptr).has_value();
    ++tables;
    const TableStructure structure = ReadDbaseTable(entry.path(), {});
    // A flagged production index that is missing leaves the table without tags, and says so.
    const bool index_missing = index_flagged && !index_present;
    const bool warned = std::any_of(structure.warnings.begin(), structure.warnings.end(), [&](const std::string& text) {
      return text.starts_with("Production index " + (directory / base).string() + ".");
    });
    EXPECT_EQ(warned, index_missing);
    std::vector<ExpectedField> visible;
    for (const auto& field : expected->fields) {
      if (field.type != '0') visible.push_back(field);  // _NullFlags is a hidden system column
    }
    ASSERT_EQ(structure.fields.size(), visible.size());
    // A table in a container reports the container's long names.
    const std::vector<std::string>* long_names = nullptr;
    for (const auto& file : m_expected) {
      const auto found = file.long_names.find(entry.path().filename().string());
      if (found != file.long_names.end() && std::filesystem::path(file.path).parent_path() ==
                                                std::filesystem::path(relative).parent_path()) {
        long_names = &found->second;
      }
    }
    const bool in_container = long_names != nullptr;
    if (in_container) {
      ASSERT_EQ(long_names->size(), visible.size());
    }
    for (std::size_t i = 0; i < visible.size(); ++i) {
      SCOPED_TRACE(visible[i].name);
      EXPECT_EQ(structure.fields[i].Name, in_container ? (*long_names)[i] : visible[i].name);
      const auto [type, size] = Reported(visible[i], expected->version);
      EXPECT_EQ(structure.fields[i].DataType, type);
      EXPECT_EQ(structure.fields[i].Size, size);
      if (type == ftBCD) {
        EXPECT_EQ(structure.fields[i].Precision, visible[i].width);
      }
    }
    const bool foxpro = (expected->version >= 0x30 && expected->version <= 0x32) || expected->version == 0xF5 ||
                        expected->version == 0xFB || FindFileIgnoringCase(directory, base + ".CDX", nullptr).has_value();
    EXPECT_EQ(structure.table_type, foxpro ? "FOXPRO" : "DBASE");
    EXPECT_TRUE(structure.validity_checks.empty());
    // The keys and relations of a container's tables: DbaseContainer.RealSampleKeysAndRelations.
    if (!in_container) {
      EXPECT_TRUE(structure.constraints.empty());
    }

    // Tags come from the index file of the same base name, when the header flags it.
    std::vector<ExpectedTag> tags;
    if (index_flagged && !index_missing) {
      for (const auto& other : m_expected) {
        const std::filesystem::path other_path(other.path);
        if (other_path.parent_path() == std::filesystem::path(relative).parent_path() &&
            EqualsIgnoringCase(other_path.stem().string(), base) &&
            (UpperAscii(other_path.extension().string()) == ".MDX" || UpperAscii(other_path.extension().string()) == ".CDX")) {
          tags = other.tags;
        }
      }
    }
    ASSERT_EQ(structure.indexes.size(), tags.size());
    for (std::size_t i = 0; i < tags.size(); ++i) {
      SCOPED_TRACE(tags[i].name);
      const TIndexDef& index = structure.indexes[i];
      EXPECT_EQ(index.Name, tags[i].name);
      if (!in_container) {
        EXPECT_EQ(index.Options.Contains(ixUnique), tags[i].unique);
        // No sample holds a level 7 DISTINCT tag: a UNIQUE tag lets duplicate keys into the table.
        EXPECT_FALSE(index.RefusesDuplicates());
        EXPECT_FALSE(index.Options.Contains(ixPrimary));
      }
      EXPECT_EQ(index.Options.Contains(ixDescending), tags[i].descending);
      // A key is a plain field when it names one of the table's fields as reported (Visual FoxPro
      // keys use the long names kept in the database container).
      bool plain_field = false;
      for (const auto& field : structure.fields) plain_field = plain_field || EqualsIgnoringCase(field.Name, tags[i].expression);
      EXPECT_EQ(index.Options.Contains(ixExpression), !plain_field);
      if (plain_field) {
        EXPECT_TRUE(EqualsIgnoringCase(index.Fields, tags[i].expression)) << index.Fields;
      } else {
        EXPECT_EQ(index.Fields, "");
        EXPECT_EQ(index.Expression, tags[i].expression);
      }
    }
  }
  EXPECT_GT(tables, 30);
}

TEST_F(DbaseRealWorld, KnownFacts) {
  // Level 7 with a mixed-case name holding a blank; the production index it flags is not shipped.
  const auto level7 = ReadDbaseTable(m_folder / "ruby-dbf/dbase_8c.dbf", {});
  EXPECT_FALSE(level7.fields.empty());
  EXPECT_TRUE(level7.indexes.empty());
  // Its .DBT is not shipped either; the memo fields stay.
  ASSERT_EQ(level7.warnings.size(), 2u);
  // The order is part of the check: the memo warning comes before the index warning. Both name the
  // file with an upper-case extension although the table's own is .dbf.
  EXPECT_NE(level7.warnings[0].find("/dbase_8c.DBT is missing"), std::string::npos) << level7.warnings[0];
  EXPECT_NE(level7.warnings[1].find("/dbase_8c.MDX is missing"), std::string::npos) << level7.warnings[1];

  const auto disco = ReadDbaseTable(m_folder / "tdbf-demo/disco.DBF", {});
  ASSERT_EQ(disco.indexes.size(), 1u);
  EXPECT_EQ(disco.indexes[0].Fields, "AUTHOR");
  // No options at all stands for a plain field key that is ascending and not unique.
  EXPECT_EQ(disco.indexes[0].Options, TIndexOptions{});

  const auto people = ReadDbaseTable(m_folder / "codebase/PEOPLE.DBF", {});
  ASSERT_EQ(people.indexes.size(), 5u);
  EXPECT_EQ(people.indexes[0].Fields, "ADDRESS");  // the field's name as stored, not the key's spelling
  EXPECT_EQ(people.indexes[4].Expression, "l_name+f_name");
  EXPECT_EQ(people.indexes[4].Options, (TIndexOptions{ixExpression}));

  // ENABLE BCD=FALSE: numbers as ftFloat without a size.
  const auto number = ReadDbaseTable(m_folder / "dans-dbf-lib/dbase3plus/NUMBER.DBF", {.enable_bcd = false});
  // With the default options the same kind of column comes out as ftBCD with its decimals as Size.
  EXPECT_EQ(number.fields[3].DataType, ftFloat);
  EXPECT_EQ(number.fields[3].Size, 0);

  // A FoxPro character field wider than 255 keeps its width's high byte in the decimals byte.
  const auto pr90 = ReadDbaseTable(m_folder / "php-xbase/pr90.dbf", {});
  bool found_wide = false;
  // 300 is 0x012C, so the width byte holds 44 and the decimals byte 1: 1 * 256 + 44 = 300.
  for (const auto& field : pr90.fields) found_wide = found_wide || (field.Name == "NOTE" && field.Size == 300);
  EXPECT_TRUE(found_wide);

  // Names decoded from the language driver: Cyrillic (0xC9 = Windows-1251) and Mazovia fall back cleanly.
  const auto dbase7 = ReadDbaseTable(m_folder / "php-xbase/dBaseVII.dbf", {});
  // The decoded names are not compared here; the check is that reading finishes without an
  // exception and gives the right table type.
  EXPECT_EQ(dbase7.table_type, "DBASE");
}

// Only EDBEngineError is caught in the loops, so an exception of another type escapes and fails
// the test.
TEST_F(DbaseRealWorld, HeaderCutAtEveryByteGivesEngineErrorsOnly) {
  testing::TempDirectory temp;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder)) {
    if (!entry.is_regular_file() || UpperAscii(entry.path().extension().string()) != ".DBF") continue;
    SCOPED_TRACE(entry.path().string());
    const auto bytes = testing::ReadFileBytes(entry.path());
    const bool dbase2 = bytes[0] == 0x02;
    // A dBASE II header has a fixed length of 521 bytes. The others store theirs in bytes 8 and 9,
    // low byte first: 0xA1 0x00 means 161.
    const std::size_t header_length = dbase2 ? 521 : static_cast<std::size_t>(bytes[8] | (bytes[9] << 8));
    // The sizes run from 0 to the header length itself, so the last cut normally holds the whole
    // header and no records. In a file no longer than its header the last cut lacks one byte.
    const std::size_t end = std::min(bytes.size(), header_length + 1);
    // Every byte through the header parser in memory, every 16th through the whole driver on disk.
    for (std::size_t size = 0; size < end; ++size) {
      const std::span<const std::uint8_t> cut(bytes.data(), size);
      try {
        const DbfHeader header = ReadDbfHeader(cut, "cut.dbf");
        // The properties are read only once the header has been accepted. first() requires that
        // header_length is not larger than the cut.
        if (header.level7) ReadLevel7Properties(cut.first(header.header_length), header, "cut.dbf", 0);
        // A dBASE II header ends at its descriptor end; others must be whole.
        EXPECT_TRUE(dbase2 || size >= header_length) << "cut at " << size << " read without error";
      } catch (const EDBEngineError& error) {
        EXPECT_EQ(error.Context("File"), "cut.dbf");
      }
      // Goes on to the disk part for sizes 0, 16, 32 and so on, and also for the last size, which
      // need not be a multiple of 16.
      if (size % 16 != 0 && size + 1 != end) continue;
      const std::filesystem::path cut_file = temp.Path() / entry.path().filename();
      testing::WriteFileBytes(cut_file, std::vector<std::uint8_t>(cut.begin(), cut.end()));
      try {
        // The result is ignored because either outcome is allowed here: a structure or an engine
        // error.
        ReadDbaseTable(cut_file, {});
      } catch (const EDBEngineError&) {
      }
    }
  }
}

TEST_F(DbaseRealWorld, IndexCutAtEveryPageGivesEngineErrorsOnly) {
  testing::TempDirectory temp;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder)) {
    const std::string extension = UpperAscii(entry.path().extension().string());
    if (extension != ".MDX" && extension != ".CDX") continue;
    SCOPED_TRACE(entry.path().string());
    const auto table = FindFileIgnoringCase(entry.path().parent_path(), entry.path().stem().string() + ".DBF", nullptr);
    ASSERT_TRUE(table.has_value());
    testing::WriteFileBytes(temp.Path() / table->filename(), testing::ReadFileBytes(*table));
    const auto bytes = testing::ReadFileBytes(entry.path());
    const std::filesystem::path cut = temp.Path() / entry.path().filename();
    for (std::size_t size = 0; size <= bytes.size(); size += (size < 2048 ? 32 : 1024)) {
      testing::WriteFileBytes(cut, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size)));
      try {
        ReadDbaseTable(temp.Path() / table->filename(), {});
      } catch (const EDBEngineError&) {
      }
    }
    std::filesystem::remove(temp.Path() / table->filename());
    std::filesystem::remove(cut);
  }
}

}  // namespace
}  // namespace orvinel::engine
