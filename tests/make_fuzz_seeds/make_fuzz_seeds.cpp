// Writes the seeds of the fuzz targets that read whole folders (tables with the files beside them,
// the table listing, the generators, the command line) and whole Access files into
// tests/fuzz/corpus/<target>/, from the fixture writers. Run from the source folder after changing
// a writer or a target's input form:
//   build/tests/orvinel_make_fuzz_seeds tests/fuzz/corpus
// It rewrites its own seeds only; the findings kept beside them stay.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_input.h"
#include "tests/support/access_writer.h"
#include "tests/support/ascii_writer.h"
#include "tests/support/dbase_writer.h"
#include "tests/support/dbc_writer.h"
#include "tests/support/example_database_dbase.h"
#include "tests/support/paradox_writer.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

// Every file of a folder (or those whose names `keep` accepts), packed in name order.
std::string PackFolder(const std::filesystem::path& folder,
                       const std::function<bool(const std::string&)>& keep = [](const std::string&) { return true; }) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file() && keep(entry.path().filename().string())) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  std::vector<std::string> contents;
  for (const auto& name : names) contents.push_back(ReadFileText(folder / name));
  std::vector<FuzzFileEntry> files;
  for (std::size_t i = 0; i < names.size(); ++i) files.push_back({names[i], contents[i]});
  return PackFuzzFiles(files);
}

bool StartsWith(const std::string& name, const std::string& base) {
  if (name.size() <= base.size() || name[base.size()] != '.') return false;
  return std::equal(base.begin(), base.end(), name.begin(),
                    [](char a, char b) { return std::tolower(a) == std::tolower(b); });
}

class SeedWriter {
 public:
  explicit SeedWriter(std::filesystem::path corpus) : m_corpus(std::move(corpus)) {}

  void Write(const std::string& target, const std::string& name, const std::string& bytes) {
    const auto folder = m_corpus / target;
    std::filesystem::create_directories(folder);
    WriteFileBytes(folder / name, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    ++m_count;
  }
  int Count() const { return m_count; }

 private:
  std::filesystem::path m_corpus;
  int m_count = 0;
};

// Small Paradox folders: what each seed holds is in its name.
struct ParadoxSeed {
  std::string name;
  std::vector<ParadoxTableFixture> tables;
};

std::vector<ParadoxSeed> ParadoxSeeds() {
  std::vector<ParadoxSeed> seeds;
  {
    ParadoxTableFixture table;
    table.file_name = "PEOPLE.DB";
    table.level = ParadoxLevel::v7;
    table.block_size_kib = 1;
    table.fields = {{"Id", 'I'},   {"Name", 'A', 12}, {"Born", 'D'},    {"Paid", '$'},
                    {"Ok", 'L'},   {"Seen", '@'},     {"At", 'T'},      {"Price", '#', 2},
                    {"Note", 'M', 10}, {"Count", 'S'}, {"Ratio", 'N'}};
    table.key_fields = 1;
    table.indexes = {{"", {"Name"}}, {"ByBorn", {"Born", "Name"}, true, true}};
    table.checks = {{"Name", true, std::nullopt, std::nullopt, "X", "*!"},
                    {"Paid", false, "0", "1000", "5"},
                    {"Born", false, "1900-01-01", std::nullopt, std::nullopt}};
    table.rows = {{"1", "Ann", "1980-02-29", "12.5", "TRUE", "2024-01-31 13:45:00.250", "13:45:00", "3.25",
                   "a memo longer than its leader", "7", "0.5"},
                  {"2", "Bob", "", "", "FALSE", "", "", "-1.5", "", "-3", ""}};
    seeds.push_back({"level7_every_kind_of_index_and_check", {table}});
  }
  {
    ParadoxTableFixture master;
    master.file_name = "master.db";
    master.block_size_kib = 1;
    master.fields = {{"Code", 'A', 4}, {"Name", 'A', 10}};
    master.key_fields = 1;
    master.rows = {{"A1", "first"}};
    ParadoxTableFixture detail;
    detail.file_name = "detail.db";
    detail.block_size_kib = 1;
    detail.fields = {{"No", '+'}, {"Code", 'A', 4}, {"Qty", 'S'}};
    detail.key_fields = 1;
    detail.indexes = {{"", {"Code"}}};
    detail.constraints = {{"ToMaster", {"Code"}, "master.db", {1}, true}};
    ParadoxCheckFixture lookup;
    lookup.field = "Code";
    lookup.lookup = ParadoxLookup::all_corresponding;
    lookup.lookup_table = "master.db";
    detail.checks = {lookup};
    detail.rows = {{"1", "A1", "2"}};
    seeds.push_back({"level7_master_and_detail", {master, detail}});
  }
  for (const auto& [level, name] : std::vector<std::pair<ParadoxLevel, std::string>>{
           {ParadoxLevel::v3_0, "level3_0_keyed"}, {ParadoxLevel::v4, "level4_keyed"}, {ParadoxLevel::v5, "level5_keyed"}}) {
    ParadoxTableFixture table;
    table.file_name = "OLD.DB";
    table.level = level;
    table.block_size_kib = 1;
    table.fields = {{"Key", 'A', 6}, {"Amount", 'N'}, {"Day", 'D'}, {"Note", 'M', 11}};
    table.key_fields = 1;
    table.indexes = {{"", {"Amount"}}};
    table.checks = {{"Amount", false, "0", "99", "1"}};
    table.rows = {{"k1", "1.5", "1999-12-31", "short"}, {"k2", "", "", "a note to the .MB file beyond the leader"}};
    seeds.push_back({name, {table}});
  }
  {
    ParadoxTableFixture table;
    table.file_name = "SECRET.DB";
    table.level = ParadoxLevel::v5;
    table.block_size_kib = 1;
    table.encrypted = true;
    table.fields = {{"Name", 'A', 8}, {"Note", 'M', 1}};
    table.rows = {{"x", "scrambled memo text"}};
    seeds.push_back({"level5_encrypted_memo", {table}});
  }
  return seeds;
}

// Small dBASE and FoxPro folders.
void WriteDbaseSeeds(SeedWriter& seeds, const std::filesystem::path& examples) {
  const std::vector<IndexTagFixture> tags = {
      {"ID", "ID", true, false, true, false, 'N'},
      {"TITLE", "TITLE", true, true, false, false},
      {"BYAUTHOR", "UPPER(AUTHOR)+TITLE", false},
      {"NEWEST", "ID", true, false, false, true, 'N'},
  };
  struct Kind {
    std::string seed;
    std::uint8_t version;
    MemoFormat memo;
    std::string memo_name;
    std::string index_name;  // .mdx or .cdx beside the table; empty for none
    std::string cpg;         // .cpg text; empty for none
  };
  const std::vector<Kind> kinds = {
      {"dbase3_dbt_cpg", 0x83, MemoFormat::dbase3, "BOOKS.DBT", "", "1251"},
      {"dbase4_mdx_dbt", 0x8B, MemoFormat::dbase4, "BOOKS.DBT", "BOOKS.MDX", ""},
      {"foxpro2_cdx_fpt", 0xF5, MemoFormat::foxpro, "BOOKS.FPT", "BOOKS.CDX", ""},
      {"visual_foxpro_cdx_fpt", 0x30, MemoFormat::foxpro, "BOOKS.FPT", "BOOKS.CDX", "UTF-8"},
  };
  for (const auto& kind : kinds) {
    TempDirectory folder;
    MemoWriter memos(kind.memo);
    DbfTable table;
    table.version = kind.version;
    table.language_driver = 0x03;
    table.production_index = !kind.index_name.empty();
    const std::uint16_t memo_width = kind.version == 0x30 ? 4 : 10;  // Visual FoxPro: a 4-byte block number
    table.fields = {{"ID", 'N', 8},     {"TITLE", 'C', 20}, {"AUTHOR", 'C', 12},        {"PRICE", 'N', 7, 2},
                    {"BOUGHT", 'D', 8}, {"LENT", 'L', 1},   {"NOTES", 'M', memo_width}};
    const std::string dune = MemoPointer(memos.Add("sand and spice"), memo_width);
    const std::string ulysses = MemoPointer(memos.Add("yes I said yes"), memo_width);
    table.records = {{{"1", "Dune", "Herbert", "  12.50", "19650801", "T", dune}},
                     {{"2", "Emma", "Austen", "   7.00", "18151223", "F", MemoPointer(0, memo_width)}, true},
                     {{"3", "Ulysses", "Joyce", "", "", "?", ulysses}}};
    WriteFileBytes(folder.Path() / "BOOKS.DBF", DbfImage(table));
    WriteFileBytes(folder.Path() / kind.memo_name, memos.Image());
    if (kind.index_name == "BOOKS.MDX") WriteFileBytes(folder.Path() / kind.index_name, MdxImage("BOOKS", tags));
    if (kind.index_name == "BOOKS.CDX") WriteFileBytes(folder.Path() / kind.index_name, CdxImage(tags));
    if (!kind.cpg.empty()) {
      WriteFileBytes(folder.Path() / "BOOKS.CPG", std::vector<std::uint8_t>(kind.cpg.begin(), kind.cpg.end()));
    }
    seeds.Write("dbase_table", kind.seed, PackFolder(folder.Path()));
  }
  // The sample database's level-7 tables with properties and a rule between them, and its dBASE IV
  // table with a production .MDX.
  seeds.Write("dbase_table", "level7_projects_and_tasks", PackFolder(examples, [](const std::string& name) {
                return StartsWith(name, "projects") || StartsWith(name, "tasks");
              }));
  seeds.Write("dbase_table", "dbase4_stock", PackFolder(examples, [](const std::string& name) {
                return StartsWith(name, "stock");
              }));
  // Tables of a database container with every kind of property it gives them, and the container
  // alone for its own reader.
  TempDirectory container;
  WriteExampleContainerDatabase(container.Path());
  seeds.Write("dbase_table", "visual_foxpro_container", PackFolder(container.Path()));
  seeds.Write("dbc_container", "shop", PackFolder(container.Path(), [](const std::string& name) {
                return StartsWith(name, "SHOP");
              }));
}

void WriteAsciiSeeds(SeedWriter& seeds, const std::filesystem::path& examples) {
  const std::vector<AsciiField> fields = {{"NAME", "CHAR", 8},     {"PRICE", "FLOAT", 8, 2}, {"COUNT", "NUMBER", 4},
                                          {"OK", "BOOL", 1},        {"ID", "LONGINT", 6},     {"DAY", "DATE", 10},
                                          {"AT", "TIME", 8},        {"SEEN", "TIMESTAMP", 19}};
  {
    TempDirectory folder;
    WriteAsciiTable(folder.Path(), "FIXED", fields,
                    {"Ann        12.50   3T0000012024-01-3113:45:002024-01-31 13:45:00", "Bob"});
    seeds.Write("ascii_table", "fixed_every_type", PackFolder(folder.Path()));
  }
  {
    TempDirectory folder;
    AsciiLayout layout;
    layout.varying = true;
    WriteAsciiTable(folder.Path(), "VARYING", fields,
                    {"\"Ann, \"\"A\"\"\",12.5,3,T,1,2024-01-31,13:45:00,2024-01-31 13:45:00", ",,,,,,,", "\"open"},
                    layout);
    seeds.Write("ascii_table", "varying_quoted", PackFolder(folder.Path()));
  }
  seeds.Write("ascii_table", "sample_shipments", PackFolder(examples, [](const std::string& name) {
                return StartsWith(name, "shipments");
              }));
}

// Folders of names only: the listing looks at names and at which companions exist.
void WriteListingSeeds(SeedWriter& seeds) {
  const auto empty_files = [](const std::vector<std::string>& names) {
    std::vector<FuzzFileEntry> files;
    for (const auto& name : names) files.push_back({name, ""});
    return PackFuzzFiles(files);
  };
  const std::vector<std::string> mixed = {"customer.db", "customer.PX", "ORDERS.DB", "stock.dbf", "stock.mdx",
                                          "Tasks.DBF", "ship.txt", "ship.sch", "lonely.TXT", "notes.doc", "a.b.db"};
  seeds.Write("table_listing", "all_tables", std::string("\x03*.*\x01", 5) + empty_files(mixed));
  seeds.Write("table_listing", "pattern_without_extensions", std::string("\x02s*\x00", 4) + empty_files(mixed));
  seeds.Write("table_listing", "question_marks", std::string("\x06??????\x01", 8) + empty_files(mixed));
}

void WriteOutputSeeds(SeedWriter& seeds, const std::vector<std::pair<std::string, std::string>>& folders) {
  char server = 0;
  for (const auto& [name, packed] : folders) {
    seeds.Write("table_outputs", name, std::string(1, server) + packed);
    server = static_cast<char>(server + 1);
  }
}

void WriteCommandLineSeeds(SeedWriter& seeds, const std::string& packed_folder) {
  const std::vector<std::pair<std::string, std::string>> lines = {
      {"documentation_and_unit", "DBPATH=db\nDOCFILE=doc.txt\nPROCFILE=unit.pas\nPROCNAME=Make_Db"},
      {"sql_script_and_data", "dbpath=db,\nTARGET=SQLite\nPROCFILE=script.sql\nDATAFILE=data.sql"},
      {"data_for_paradox", "DATABASEPATH=db\nDATA=data.sql"},
      {"unknown_server", "DBPATH=db\nTARGETTYPE=Nowhere\nPROCEDUREFILE=x.sql"},
      {"unknown_alias", "ALIAS=nothing\nDOCUMENTATIONFILE=doc.txt"},
      {"unknown_parameter", "PROCNAME=A\nCOLOUR=blue"},
      {"help", "--help"},
      {"version", "--version"},
  };
  for (const auto& [name, words] : lines) seeds.Write("command_line", name, words + std::string(1, '\0') + packed_folder);
}

// Migration settings files: every key of a table and of a field, and lines the reader refuses.
void WriteSettingsSeeds(SeedWriter& seeds) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"table_keys", "; every table key\n[people.dbf]\nTARGET=heroes\nSKIP=FALSE\nCODEPAGE=1252\nBADVALUES=NULL\n"
                     "DELETED=TRUE\nFROM=people.dbf, people2.dbf\n"},
      {"field_keys", "[people]\r\nAmt. Due.TARGET=amount\r\nIMAGE.TYPE=ftBlob\r\nNAME.TRIM=BOTH\r\n"
                     "NAME.BLANK=EMPTY\r\nFAX.SKIP=TRUE\r\n"},
      {"refused_lines", "TARGET=x\n[t]\nA.TYPE=ftImage\n[t]\nFROM=u,,t\n"},
  };
  for (const auto& [name, text] : files) seeds.Write("settings_file", name, text);
}

// Whole Access files: an empty catalog of each layout, a catalog with a table whose rows store
// memo and OLE values in each way (in the row, on one long-value page, over two) and nulls, and
// that table with keys and relationships.
void WriteAccessSeeds(SeedWriter& seeds) {
  auto bytes = [](const std::vector<std::uint8_t>& file) { return std::string(file.begin(), file.end()); };
  for (const auto& [name, version] : {std::pair{"jet3_empty_catalog", 0}, {"jet4_empty_catalog", 1}, {"ace17_empty_catalog", 6}}) {
    seeds.Write("access_file", name, bytes(test::AccessFirstPages(static_cast<std::uint8_t>(version))));
  }
  using test::AccessType;
  test::AccessTableFixture table;
  table.name = "Parts";
  table.columns = {{"ID", AccessType::long_integer}, {"Name", AccessType::text, 20}, {"InStock", AccessType::boolean},
                   {"Price", AccessType::currency},  {"Added", AccessType::date_time}, {"Notes", AccessType::memo},
                   {"Drawing", AccessType::ole}};
  table.rows = {{test::AccessLittleEndian(1, 4), test::AccessText("bolt"), std::string(1, '\1'),
                 test::AccessLittleEndian(12500, 8), test::AccessDouble(45000.5), test::AccessText("zinc"),
                 std::string(4000, '\x7F')},
                {test::AccessLittleEndian(2, 4), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                 test::AccessText(std::string(200, 'n')), std::nullopt}};
  for (const auto& [name, version] : {std::pair{"jet4_parts", 1}, {"ace12_parts", 2}}) {
    seeds.Write("access_file", name, bytes(test::AccessDatabase(static_cast<std::uint8_t>(version), {table})));
  }
  // Keys: a primary, a unique and a two-column index, a Large Number column, a relationship's
  // index naming no columns, relationships to the key and to other fields, and a linked table.
  table.indexes = {{"PrimaryKey", {"ID"}, test::AccessIndexKind::primary},
                   {"Name", {"Name"}, test::AccessIndexKind::plain, true},
                   {"ByPrice", {"Price", "Added"}}};
  test::AccessTableFixture stock;
  stock.name = "Stock";
  stock.columns = {{"PartID", AccessType::long_integer}, {"Label", AccessType::text, 20},
                   {"Count", AccessType::large_number}};
  stock.rows = {{test::AccessLittleEndian(1, 4), test::AccessText("bolt"), test::AccessLittleEndian(1ULL << 40, 8)}};
  stock.indexes = {{"PartsStock", {}, test::AccessIndexKind::relationship}};
  seeds.Write("access_file", "ace16_keys",
              bytes(test::AccessDatabase(5, {table, stock},
                                         {{"PartsStock", "Stock", {"partid"}, "Parts", {"ID"}},
                                          {"LabelsStock", "Stock", {"Label"}, "Parts", {"Notes"}}},
                                         {{"Suppliers", "C:\\Shop\\Suppliers.mdb", "SupplierList"}})));
  // Descriptions in the catalog's property lists, and saved queries of every kind.
  seeds.Write("access_file", "ace_shop", bytes(test::AccessShopDatabase()));
}

}  // namespace
}  // namespace orvinel::testing

int main(int argc, char** argv) {
  using namespace orvinel::testing;
  if (argc != 2) {
    std::cerr << "usage: orvinel_make_fuzz_seeds <corpus directory>\n";
    return 2;
  }
  try {
    SeedWriter seeds(argv[1]);
    TempDirectory examples;
    WriteDbaseExamples(examples.Path());
    WriteAsciiExamples(examples.Path());
    std::vector<std::pair<std::string, std::string>> output_folders;
    for (const auto& seed : ParadoxSeeds()) {
      TempDirectory folder;
      WriteParadoxDatabase(folder.Path(), seed.tables);
      const std::string packed = PackFolder(folder.Path());
      seeds.Write("paradox_table", seed.name, packed);
      if (seed.name.starts_with("level7")) output_folders.emplace_back("paradox_" + seed.name, packed);
    }
    WriteDbaseSeeds(seeds, examples.Path());
    WriteAsciiSeeds(seeds, examples.Path());
    WriteListingSeeds(seeds);
    WriteAccessSeeds(seeds);
    WriteSettingsSeeds(seeds);
    output_folders.emplace_back("dbase_level7_projects_and_tasks", PackFolder(examples.Path(), [](const std::string& name) {
                                  return StartsWith(name, "projects") || StartsWith(name, "tasks");
                                }));
    output_folders.emplace_back("text_shipments", PackFolder(examples.Path(), [](const std::string& name) {
                                  return StartsWith(name, "shipments");
                                }));
    output_folders.emplace_back("dbase_contacts", PackFolder(examples.Path(), [](const std::string& name) {
                                  return StartsWith(name, "contacts");
                                }));
    WriteOutputSeeds(seeds, output_folders);
    WriteCommandLineSeeds(seeds, PackFolder(examples.Path(), [](const std::string& name) {
                            return StartsWith(name, "contacts") || StartsWith(name, "shipments");
                          }));
    std::cout << seeds.Count() << " seeds written\n";
  } catch (const std::exception& error) {
    std::cerr << error.what() << "\n";
    return 1;
  }
  return 0;
}
