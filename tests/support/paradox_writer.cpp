#include "tests/support/paradox_writer.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <stdexcept>

#include "tests/support/byte_writer.h"
#include "tests/support/paradox_encryption.h"
#include "tests/support/paradox_field_encoding.h"
#include "tests/support/temp_directory.h"

// Written from the format notes, not from sample files. The offsets are spelled out here on purpose,
// apart from the reader's layout header, so that a wrong constant there shows up in the tests.
namespace orvinel::testing {
namespace {

constexpr std::size_t kBlockSize = 2048;
constexpr std::uint8_t kBlockSizeKiB = 2;
constexpr std::size_t kBlockHeaderSize = 6;
constexpr std::uint32_t kUpdateTime = 0x66000000;  // fixed, so that images are reproducible
constexpr std::uint8_t kChangeCount = 0x2A;

struct LevelInfo {
  std::uint8_t version_id;
  bool extended;                // the block at 0x58 with the code page
  std::size_t table_name_size;  // stored table name in headers
  std::uint8_t val_version;
};

LevelInfo Info(ParadoxLevel level) {
  switch (level) {
    case ParadoxLevel::v3_0: return {0x03, false, 79, 0x01};
    case ParadoxLevel::v3_5: return {0x04, false, 79, 0x01};
    case ParadoxLevel::v4: return {0x09, true, 79, 0x09};
    case ParadoxLevel::v5: return {0x0B, true, 79, 0x0B};
    case ParadoxLevel::v7: return {0x0C, true, 261, 0x0C};
  }
  throw std::invalid_argument("unknown level");
}

std::string Upper(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string BaseName(const std::string& file_name) {
  const auto dot = file_name.rfind('.');
  return dot == std::string::npos ? file_name : file_name.substr(0, dot);
}

int FieldNumber(const ParadoxTableFixture& table, const std::string& name) {
  for (std::size_t i = 0; i < table.fields.size(); ++i) {
    if (table.fields[i].name == name) return static_cast<int>(i + 1);
  }
  throw std::invalid_argument(table.file_name + " has no field " + name);
}

// ---- Headers ----

struct HeaderField {
  std::uint8_t code;
  std::uint8_t size_byte;
  std::size_t record_bytes;
  std::string name;          // stored bytes
  std::uint16_t number = 0;  // field-number list entry
};

enum class FileKind { table, primary_index, secondary_index, index_tree };

struct HeaderLayout {
  FileKind kind = FileKind::table;
  std::uint8_t file_type = 0;
  std::vector<HeaderField> fields;
  std::uint16_t key_fields = 0;
  std::uint8_t first_indexed_field = 0;
  std::uint8_t index_flags = 0;
  std::string stored_table_name;
  std::string index_name;  // stored bytes
};

// Where a table's records go: `data_blocks` blocks on the chain (in physical order, or linked
// last to first), then an optional free block. Index files have none.
struct BlockPlan {
  std::size_t block_size = kBlockSize;
  std::size_t record_size = 0;
  std::size_t per_block = 0;
  std::uint64_t records = 0;
  std::size_t data_blocks = 0;
  bool reverse_chain = false;
  bool free_block = false;
  bool deleted_leftovers = false;
  std::uint32_t key = 0;

  std::size_t TotalBlocks() const { return data_blocks + (free_block ? 1 : 0); }
  // Physical block (from 1) of the chain's group `group` (from 0).
  std::size_t PhysicalBlock(std::size_t group) const { return reverse_chain ? data_blocks - group : group + 1; }
};

BlockPlan PlanBlocks(const ParadoxTableFixture& table, std::size_t record_size, std::uint64_t records) {
  BlockPlan plan;
  const bool known_size = table.block_size_kib == 1 || table.block_size_kib == 2 || table.block_size_kib == 3 ||
                          table.block_size_kib == 4 || table.block_size_kib == 8 || table.block_size_kib == 16 ||
                          table.block_size_kib == 32;
  if (!known_size) throw std::invalid_argument("block size " + std::to_string(table.block_size_kib) + " KiB");
  plan.block_size = static_cast<std::size_t>(table.block_size_kib) * 1024;
  plan.record_size = record_size;
  const std::size_t fits = (plan.block_size - kBlockHeaderSize) / std::max<std::size_t>(record_size, 1);
  if (fits == 0) throw std::invalid_argument("a record does not fit in a block");
  plan.per_block = table.records_per_block == 0 ? fits : std::min(fits, table.records_per_block);
  plan.records = records;
  plan.data_blocks = static_cast<std::size_t>((records + plan.per_block - 1) / plan.per_block);
  if (plan.TotalBlocks() + (table.free_block ? 1 : 0) > 0xFFFF) throw std::invalid_argument("more than 65535 blocks");
  plan.reverse_chain = table.reverse_chain;
  plan.free_block = table.free_block;
  plan.deleted_leftovers = table.deleted_leftovers;
  plan.key = table.encrypted ? kEncryptionKey : 0;
  return plan;
}

// Bytes of records nobody should read: deleted ones left in a block or in a free block.
constexpr std::uint8_t kLeftoverByte = 0x5A;

// Physical block `physical` (from 1): next, previous, offset of the last record, then the records.
std::vector<std::uint8_t> BuildBlock(const BlockPlan& plan, std::size_t physical,
                                     const std::function<const std::vector<std::uint8_t>&(std::uint64_t)>& record) {
  std::vector<std::uint8_t> block(plan.block_size, 0);
  const auto put16 = [&](std::size_t at, std::uint16_t value) {
    block[at] = static_cast<std::uint8_t>(value);
    block[at + 1] = static_cast<std::uint8_t>(value >> 8);
  };
  const std::size_t capacity = (plan.block_size - kBlockHeaderSize) / plan.record_size;
  if (physical > plan.data_blocks) {
    put16(4, static_cast<std::uint16_t>((capacity - 1) * plan.record_size));
    std::fill(block.begin() + kBlockHeaderSize, block.begin() + static_cast<std::ptrdiff_t>(kBlockHeaderSize + capacity * plan.record_size),
              kLeftoverByte);
  } else {
    const std::size_t group = plan.reverse_chain ? plan.data_blocks - physical : physical - 1;
    const std::uint64_t first = group * plan.per_block;
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(plan.per_block, plan.records - first));
    put16(0, static_cast<std::uint16_t>(group + 1 < plan.data_blocks ? plan.PhysicalBlock(group + 1) : 0));
    put16(2, static_cast<std::uint16_t>(group > 0 ? plan.PhysicalBlock(group - 1) : 0));
    put16(4, static_cast<std::uint16_t>((count - 1) * plan.record_size));
    for (std::size_t i = 0; i < count; ++i) {
      const std::vector<std::uint8_t>& bytes = record(first + i);
      std::copy(bytes.begin(), bytes.end(), block.begin() + static_cast<std::ptrdiff_t>(kBlockHeaderSize + i * plan.record_size));
    }
    if (plan.deleted_leftovers) {
      std::fill(block.begin() + static_cast<std::ptrdiff_t>(kBlockHeaderSize + count * plan.record_size),
                block.begin() + static_cast<std::ptrdiff_t>(kBlockHeaderSize + capacity * plan.record_size), kLeftoverByte);
    }
  }
  if (plan.key != 0) EncryptParadoxDataBlock(block, plan.key, static_cast<std::uint32_t>(physical));
  return block;
}

// Writes a header (and, for a table, its data blocks) as the notes describe it:
// fixed part to 0x58, the level-4 block to 0x78 for .DB and .X files, then the variable part.
std::vector<std::uint8_t> WriteHeader(const ParadoxTableFixture& table, const HeaderLayout& description,
                                      const BlockPlan* plan = nullptr) {
  const LevelInfo level = Info(table.level);
  const bool named = description.kind == FileKind::table || description.kind == FileKind::secondary_index;
  const bool extended = level.extended && named;
  const std::size_t n = description.fields.size();

  std::size_t record_size = 0;
  for (const auto& field : description.fields) record_size += field.record_bytes;
  if (description.kind == FileKind::primary_index || description.kind == FileKind::index_tree) record_size += 6;

  ByteWriter image;
  image.PadTo(extended ? 0x78 : 0x58);
  for (const auto& field : description.fields) image.U8(field.code).U8(field.size_byte);
  image.U32LE(0x0040F000);  // an in-memory pointer the tools leave behind
  if (named) {
    for (std::size_t i = 0; i < n; ++i) image.U32LE(static_cast<std::uint32_t>(0x0040F100 + 16 * i));
  }
  image.FixedText(description.stored_table_name, level.table_name_size);
  if (named) {
    for (const auto& field : description.fields) image.ZeroTerminated(field.name);
  }
  if (extended) {
    for (const auto& field : description.fields) image.U16LE(field.number);
    image.ZeroTerminated(table.sort_order_name);
    if (description.kind == FileKind::secondary_index) image.ZeroTerminated(description.index_name);
  }
  std::size_t used = image.Size();
  if (table.level == ParadoxLevel::v3_5 && description.kind == FileKind::table) used += 6;  // six zero bytes follow

  std::size_t header_size = (used + kBlockSize - 1) / kBlockSize * kBlockSize;
  if (table.level == ParadoxLevel::v3_0 && description.kind == FileKind::table) header_size = used;  // exact in 3.0
  image.PadTo(header_size);

  const std::size_t blocks = plan ? plan->data_blocks : 0;

  image.PutU16LE(0x00, static_cast<std::uint16_t>(record_size));
  image.PutU16LE(0x02, static_cast<std::uint16_t>(header_size));
  image.PutU8(0x04, description.file_type);
  image.PutU8(0x05, plan ? static_cast<std::uint8_t>(plan->block_size / 1024) : kBlockSizeKiB);
  image.PutU32LE(0x06, plan ? static_cast<std::uint32_t>(plan->records) : 0);
  image.PutU16LE(0x0A, static_cast<std::uint16_t>(blocks));
  image.PutU16LE(0x0C, static_cast<std::uint16_t>(plan ? plan->TotalBlocks() : 0));
  image.PutU16LE(0x0E, static_cast<std::uint16_t>(blocks == 0 ? 0 : plan->PhysicalBlock(0)));
  image.PutU16LE(0x10, static_cast<std::uint16_t>(blocks == 0 ? 0 : plan->PhysicalBlock(blocks - 1)));
  if (plan && plan->free_block) image.PutU16LE(0x4D, static_cast<std::uint16_t>(plan->TotalBlocks()));
  image.PutU8(0x15, description.first_indexed_field);
  if (description.kind == FileKind::primary_index) {
    image.PutU16LE(0x1E, 1);  // root block
    image.PutU8(0x20, 1);     // index levels
  }
  image.PutU16LE(0x21, static_cast<std::uint16_t>(n));
  image.PutU16LE(0x23, description.key_fields);
  const std::uint32_t encryption = table.encrypted ? kEncryptionKey : 0u;
  image.PutU32LE(0x25, extended ? 0xFF00FF00u : encryption);
  image.PutU8(0x29, table.sort_order);
  image.PutU8(0x2D, kChangeCount);
  image.PutU8(0x2E, kChangeCount);
  image.PutU8(0x39, level.version_id);
  if (description.kind == FileKind::table && level.extended) image.PutU32LE(0x49, table.last_autoincrement);
  image.PutU16LE(0x51, table.level == ParadoxLevel::v3_0 ? 0 : static_cast<std::uint16_t>(used));
  image.PutU8(0x55, description.index_flags);
  if (extended) {
    const std::uint16_t version_word = static_cast<std::uint16_t>(0x0100 | level.version_id);
    image.PutU16LE(0x58, version_word);
    image.PutU16LE(0x5A, version_word);
    image.PutU32LE(0x5C, encryption);
    image.PutU32LE(0x60, kUpdateTime);
    image.PutU16LE(0x64, static_cast<std::uint16_t>(n + 1));
    image.PutU16LE(0x6A, static_cast<std::uint16_t>(table.code_page));
  }

  return image.Image();
}

std::vector<HeaderField> TableFields(const ParadoxTableFixture& table) {
  std::vector<HeaderField> fields;
  for (std::size_t i = 0; i < table.fields.size(); ++i) {
    const ParadoxFieldLayout layout = ParadoxLayoutOf(table.fields[i]);
    fields.push_back({layout.code, layout.size_byte, layout.record_bytes, EncodeParadoxText(table.fields[i].name, table.code_page),
                      static_cast<std::uint16_t>(i + 1)});
  }
  return fields;
}

bool IsComposite(const ParadoxIndexFixture& index) {
  return !index.name.empty() || index.fields.size() != 1 || index.case_insensitive;
}

// A secondary index file and its B-tree partner.
void AddSecondaryIndex(const ParadoxTableFixture& table, const ParadoxIndexFixture& index, int composite_number,
                       ParadoxImages& images) {
  const std::vector<HeaderField> table_fields = TableFields(table);
  const bool composite = IsComposite(index);
  if (index.fields.empty()) throw std::invalid_argument("index without fields");
  if (composite && !Info(table.level).extended) throw std::invalid_argument("level 3 tables have no composite indexes");

  HeaderLayout description;
  description.kind = FileKind::secondary_index;
  description.file_type = composite ? (index.maintained ? 8 : 6) : (index.maintained ? 5 : 3);
  // The index record: indexed fields, then the primary key and a block number (keyed table), or
  // record number, block number and offset (unkeyed table).
  for (const auto& name : index.fields) {
    HeaderField field = table_fields[static_cast<std::size_t>(FieldNumber(table, name) - 1)];
    field.number = static_cast<std::uint16_t>(FieldNumber(table, name) | (index.descending ? 0x8000 : 0));
    description.fields.push_back(field);
  }
  if (table.key_fields > 0) {
    for (int i = 0; i < table.key_fields; ++i) description.fields.push_back(table_fields[static_cast<std::size_t>(i)]);
    description.fields.push_back({0x03, 2, 2, "Blk Num"});
    description.key_fields = static_cast<std::uint16_t>(index.fields.size() + static_cast<std::size_t>(table.key_fields));
  } else {
    description.fields.push_back({0x04, 4, 4, "Tup No"});
    description.fields.push_back({0x03, 2, 2, "Blk Num"});
    description.fields.push_back({0x03, 2, 2, "Tup Offset"});
    description.key_fields = static_cast<std::uint16_t>(index.fields.size() + 2);
  }
  for (std::size_t i = index.fields.size(); i < description.fields.size(); ++i) {
    description.fields[i].number = static_cast<std::uint16_t>(i + 1);  // positions inside the index record
  }
  description.first_indexed_field = static_cast<std::uint8_t>(FieldNumber(table, index.fields.front()));
  description.index_flags = static_cast<std::uint8_t>((index.case_insensitive ? 0x01 : 0) | (index.descending ? 0x10 : 0) |
                                               (index.unique ? 0x20 : 0));
  if (composite) description.index_name = EncodeParadoxText(index.name, table.code_page);

  char extension[8];
  if (composite) {
    std::snprintf(extension, sizeof extension, "G%d", composite_number);
  } else {
    std::snprintf(extension, sizeof extension, "%02X", description.first_indexed_field);
  }
  const std::string base = BaseName(table.file_name);
  description.stored_table_name = base + ".X" + extension;
  images[base + ".X" + extension] = WriteHeader(table, description);

  HeaderLayout tree;
  tree.kind = FileKind::index_tree;
  tree.file_type = composite ? 7 : 4;
  tree.fields.assign(description.fields.begin(), description.fields.begin() + description.key_fields);
  tree.stored_table_name = base + ".Y" + extension;
  images[base + ".Y" + extension] = WriteHeader(table, tree);
}

// ---- .VAL ----

void WriteCheck(const ParadoxTableFixture& table, const ParadoxCheckFixture& check, ByteWriter& val) {
  const int number = FieldNumber(table, check.field);
  const ParadoxFieldFixture& field = table.fields[static_cast<std::size_t>(number - 1)];
  const std::string picture = EncodeParadoxText(check.picture, table.code_page);
  if (picture.size() > 175) throw std::invalid_argument("picture too long");
  const bool lookup = check.lookup != ParadoxLookup::none;

  val.U8(static_cast<std::uint8_t>(number - 1));
  val.U8(static_cast<std::uint8_t>(picture.empty() ? 0 : picture.size() + 1));
  val.U8(check.required ? 1 : 0);
  val.U8(lookup ? static_cast<std::uint8_t>(static_cast<int>(check.lookup) - 1) : 0);
  val.U32LE(lookup ? 0x0040F200 : 0);
  val.U32LE(0x0040F300);  // run-time pointer
  val.U32LE(check.minimum ? 0x0040F400 : 0);
  val.U32LE(check.maximum ? 0x0040F500 : 0);
  val.U32LE(check.default_value ? 0x0040F600 : 0);
  val.U32LE(picture.empty() ? 0 : 0x0040F700);
  if (lookup) val.FixedText(EncodeParadoxText(check.lookup_table, table.code_page), 0x50);
  for (const auto& value : {check.minimum, check.maximum, check.default_value}) {
    if (value) val.Bytes(EncodeParadoxValue(field, *value, table.code_page));
  }
  if (!picture.empty()) val.ZeroTerminated(picture);
}

void WriteFieldList(ByteWriter& val, const std::vector<int>& numbers) {
  for (std::size_t i = 0; i < 16; ++i) val.U16LE(static_cast<std::uint16_t>(i < numbers.size() ? numbers[i] : 0));
}

void WriteConstraint(const ParadoxTableFixture& table, const ParadoxConstraintFixture& constraint, ByteWriter& val) {
  if (constraint.fields.empty() || constraint.fields.size() > 16 || constraint.fields.size() != constraint.master_fields.size()) {
    throw std::invalid_argument("constraint " + constraint.name + ": field lists do not match");
  }
  std::vector<int> numbers;
  for (const auto& name : constraint.fields) numbers.push_back(FieldNumber(table, name));
  const bool single = numbers.size() == 1;
  const std::size_t start = val.Size();
  val.FixedText(EncodeParadoxText(constraint.name, table.code_page), 0x40);
  val.FixedText(EncodeParadoxText(single ? constraint.fields[0] : constraint.name, table.code_page), 0x72);
  val.U16LE(static_cast<std::uint16_t>(single ? numbers[0] : 0));
  val.PadTo(start + 0xD4);
  val.FixedText(EncodeParadoxText(constraint.master_table, table.code_page), 0x72);
  val.PadTo(start + 0x19A);
  val.U16LE(constraint.cascade ? 1 : 0);
  val.U16LE(0);
  val.U16LE(static_cast<std::uint16_t>(numbers.size()));
  WriteFieldList(val, numbers);
  WriteFieldList(val, constraint.master_fields);
}

void WriteMasterSection(const ParadoxTableFixture& table, ByteWriter& val) {
  if (table.dependents.empty()) {
    val.U16LE(0);
    return;
  }
  const std::vector<int>& keys = table.dependents.front().key_fields;
  const std::size_t start = val.Size();
  val.U16LE(1);
  val.PadTo(start + 0x96);
  val.U16LE(static_cast<std::uint16_t>(keys.size()));
  WriteFieldList(val, keys);
  val.U16LE(static_cast<std::uint16_t>(table.dependents.size()));
  for (const auto& dependent : table.dependents) {
    if (dependent.key_fields != keys || dependent.dependent_fields.size() != keys.size()) {
      throw std::invalid_argument("dependent " + dependent.name + " links other key fields");
    }
    const std::size_t entry = val.Size();
    const bool single = keys.size() == 1;
    val.FixedText(EncodeParadoxText(dependent.name, table.code_page), 0x40);
    val.FixedText(EncodeParadoxText(dependent.dependent_table, table.code_page), 0x52);
    val.FixedText(EncodeParadoxText(dependent.name, table.code_page), 0x72);
    val.U16LE(static_cast<std::uint16_t>(single ? dependent.dependent_fields[0] : 0));
    val.U16LE(dependent.cascade ? 1 : 0);
    val.U16LE(0);
    WriteFieldList(val, dependent.dependent_fields);
    val.PadTo(entry + 0x12A);
  }
}

std::vector<std::uint8_t> WriteVal(const ParadoxTableFixture& table) {
  const LevelInfo level = Info(table.level);
  if (table.checks.size() > 255) throw std::invalid_argument("more than 255 checks");
  ByteWriter val;
  val.U8(kChangeCount).U8(level.val_version).U8(static_cast<std::uint8_t>(table.checks.size()));
  val.U32LE(kUpdateTime);
  val.PadTo(0x35);
  for (const auto& check : table.checks) WriteCheck(table, check, val);
  if (!level.extended) {
    if (!table.constraints.empty() || !table.dependents.empty()) {
      throw std::invalid_argument("level 3 tables have no referential integrity");
    }
    return val.Image();
  }

  if (!table.constraints.empty() || !table.dependents.empty()) {
    val.PutU32LE(0x0D, static_cast<std::uint32_t>(val.Size()));
    val.U16LE(static_cast<std::uint16_t>(table.constraints.size()));
    for (const auto& constraint : table.constraints) WriteConstraint(table, constraint, val);
    WriteMasterSection(table, val);
  }

  // Footer: the field list the checks were written for.
  val.PutU32LE(0x09, static_cast<std::uint32_t>(val.Size()));
  const std::vector<HeaderField> fields = TableFields(table);
  std::size_t names_bytes = 79;
  for (const auto& field : fields) names_bytes += field.name.size() + 1;
  val.U16LE(static_cast<std::uint16_t>(fields.size())).U16LE(0).U16LE(static_cast<std::uint16_t>(names_bytes));
  for (const auto& field : fields) val.U16LE(field.number);
  for (const auto& field : fields) val.U8(field.code).U8(field.size_byte);
  val.FixedText(table.file_name, 79);
  for (const auto& field : fields) val.ZeroTerminated(field.name);
  return val.Image();
}

// ---- .MB and records ----

constexpr std::size_t kMbBlockSize = 4096;
constexpr std::size_t kSubEntries = 0x0C;
constexpr std::size_t kSubEntryCount = 64;
constexpr std::size_t kSubUnit = 16;
constexpr std::size_t kSubFirstUnit = (kSubEntries + kSubEntryCount * 5 + kSubUnit - 1) / kSubUnit;
constexpr std::uint16_t kModificationNumber = 1;

bool IsBlobType(char type) { return std::string("MBFOG").find(type) != std::string::npos; }

// Builds a .MB: the header block, then blobs in blocks of their own or sub-allocated blocks.
class BlobFileBuilder {
 public:
  BlobFileBuilder() { m_file.U8(0).U16LE(1).PadTo(kMbBlockSize); }

  // Stores a blob (for a graphic: its 8-byte header and the image) and returns the reference's
  // first int: the block offset and the entry index (FF for a block of its own).
  std::uint32_t Add(const std::string& stored, bool graphic) {
    if (!graphic && stored.size() <= kSubAllocatedLimit) return AddSubAllocated(stored);
    const std::size_t start = m_file.Size();
    const std::size_t blocks = (9 + stored.size() + kMbBlockSize - 1) / kMbBlockSize;
    m_file.U8(2).U16LE(static_cast<std::uint16_t>(blocks)).U32LE(static_cast<std::uint32_t>(stored.size()));
    m_file.U16LE(kModificationNumber).Bytes({stored.begin(), stored.end()});
    m_file.PadTo(start + blocks * kMbBlockSize);
    return static_cast<std::uint32_t>(start) | 0xFF;
  }

  std::vector<std::uint8_t> Image(std::uint32_t key) const {
    std::vector<std::uint8_t> image = m_file.Image();
    if (key != 0) EncryptParadoxBlobChunks(image, key);
    return image;
  }

 private:
  std::uint32_t AddSubAllocated(const std::string& stored) {
    const std::size_t units = (stored.size() + kSubUnit - 1) / kSubUnit;
    if (m_block == 0 || m_entries == kSubEntryCount || m_next_unit + units > kMbBlockSize / kSubUnit) {
      m_block = m_file.Size();
      m_file.U8(3).U16LE(1).PadTo(m_block + kMbBlockSize);
      m_entries = 0;
      m_next_unit = kSubFirstUnit;
    }
    const std::size_t entry = m_block + kSubEntries + m_entries * 5;
    m_file.PutU8(entry, static_cast<std::uint8_t>(m_next_unit));
    m_file.PutU8(entry + 1, static_cast<std::uint8_t>(units));
    m_file.PutU16LE(entry + 2, kModificationNumber);
    m_file.PutU8(entry + 4, static_cast<std::uint8_t>(stored.size() - (units - 1) * kSubUnit));
    for (std::size_t i = 0; i < stored.size(); ++i) {
      m_file.PutU8(m_block + m_next_unit * kSubUnit + i, static_cast<std::uint8_t>(stored[i]));
    }
    m_next_unit += units;
    return static_cast<std::uint32_t>(m_block | m_entries++);
  }

  ByteWriter m_file;
  std::size_t m_block = 0;  // the open sub-allocated block, 0 = none
  std::size_t m_entries = 0;
  std::size_t m_next_unit = 0;
};

// A blob field: the leader (the blob's first bytes), then offset/index, length and modification number.
std::vector<std::uint8_t> EncodeBlob(const ParadoxFieldFixture& field, const std::string& text, int code_page,
                                     BlobFileBuilder& blobs) {
  const std::size_t leader = static_cast<std::size_t>(field.size);
  std::vector<std::uint8_t> out(leader + 10, 0);
  if (text.empty()) return out;
  const bool graphic = field.type == 'G';
  std::string stored = field.type == 'M' ? EncodeParadoxText(text, code_page) : text;
  std::copy_n(stored.begin(), std::min(leader, stored.size()), out.begin());
  if (graphic) {
    ByteWriter header;
    header.U8(1).U8(0).U8(0).U8(1).U32LE(static_cast<std::uint32_t>(stored.size()));
    stored.insert(0, std::string(header.Image().begin(), header.Image().end()));
  }
  const std::uint32_t where = graphic || stored.size() > leader ? blobs.Add(stored, graphic) : 0;
  const auto put32 = [&](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  put32(leader, where);
  put32(leader + 4, static_cast<std::uint32_t>(stored.size()));
  out[leader + 8] = static_cast<std::uint8_t>(kModificationNumber);
  return out;
}

std::vector<std::uint8_t> EncodeRecord(const ParadoxTableFixture& table, const std::vector<std::string>& row,
                                       BlobFileBuilder& blobs) {
  if (row.size() != table.fields.size()) throw std::invalid_argument("a row needs one text per field");
  std::vector<std::uint8_t> record;
  for (std::size_t i = 0; i < row.size(); ++i) {
    const ParadoxFieldFixture& field = table.fields[i];
    const std::vector<std::uint8_t> bytes = IsBlobType(field.type) ? EncodeBlob(field, row[i], table.code_page, blobs)
                                                                   : EncodeParadoxValue(field, row[i], table.code_page);
    record.insert(record.end(), bytes.begin(), bytes.end());
  }
  return record;
}

std::size_t RecordSize(const ParadoxTableFixture& table) {
  std::size_t size = 0;
  for (const auto& field : table.fields) size += ParadoxLayoutOf(field).record_bytes;
  return size;
}

HeaderLayout TableHeader(const ParadoxTableFixture& table) {
  HeaderLayout db;
  db.kind = FileKind::table;
  db.file_type = table.key_fields > 0 ? 0 : 2;
  db.fields = TableFields(table);
  db.key_fields = static_cast<std::uint16_t>(table.key_fields);
  db.stored_table_name = table.file_name;
  return db;
}

}  // namespace

ParadoxImages BuildParadoxTable(const ParadoxTableFixture& table) {
  if (table.fields.empty() || table.fields.size() > 255) throw std::invalid_argument("a table holds 1 to 255 fields");
  if (table.key_fields < 0 || static_cast<std::size_t>(table.key_fields) > table.fields.size()) {
    throw std::invalid_argument("more key fields than fields");
  }
  const std::string base = BaseName(table.file_name);
  const std::vector<HeaderField> fields = TableFields(table);
  ParadoxImages images;

  BlobFileBuilder blobs;
  std::vector<std::vector<std::uint8_t>> records;
  if (table.rows.empty()) {
    records.assign(table.records, std::vector<std::uint8_t>(RecordSize(table), 0));
  } else {
    for (const auto& row : table.rows) records.push_back(EncodeRecord(table, row, blobs));
  }
  const BlockPlan plan = PlanBlocks(table, RecordSize(table), records.size());
  std::vector<std::uint8_t> db_image = WriteHeader(table, TableHeader(table), &plan);
  for (std::size_t block = 1; block <= plan.TotalBlocks(); ++block) {
    const auto bytes = BuildBlock(plan, block, [&](std::uint64_t i) -> const std::vector<std::uint8_t>& { return records[i]; });
    db_image.insert(db_image.end(), bytes.begin(), bytes.end());
  }
  images[table.file_name] = std::move(db_image);

  if (table.key_fields > 0 && table.write_primary_index) {
    HeaderLayout px;
    px.kind = FileKind::primary_index;
    px.file_type = 1;
    px.fields.assign(fields.begin(), fields.begin() + table.key_fields);
    px.key_fields = 0;
    px.stored_table_name = base + ".PX";
    images[base + ".PX"] = WriteHeader(table, px);
  }

  int composite_number = 0;
  for (const auto& index : table.indexes) {
    const bool composite = IsComposite(index);
    AddSecondaryIndex(table, index, composite_number, images);
    if (composite) ++composite_number;
  }

  if (!table.checks.empty() || !table.constraints.empty() || !table.dependents.empty()) {
    images[base + ".VAL"] = WriteVal(table);
  }

  // Blob fields keep their values in the .MB file; an empty one is its 4 KiB header block
  // (block type 0, one 4 KiB unit).
  const bool has_blobs = std::any_of(table.fields.begin(), table.fields.end(),
                                     [](const ParadoxFieldFixture& field) { return IsBlobType(field.type); });
  if (has_blobs) images[base + ".MB"] = blobs.Image(plan.key);
  return images;
}

std::vector<std::filesystem::path> WriteParadoxTable(const std::filesystem::path& directory,
                                                     const ParadoxTableFixture& table) {
  std::vector<std::filesystem::path> written;
  for (const auto& [name, bytes] : BuildParadoxTable(table)) {
    written.push_back(directory / name);
    WriteFileBytes(written.back(), bytes);
  }
  return written;
}

namespace {

std::filesystem::path WriteLargeTable(const std::filesystem::path& directory, const ParadoxTableFixture& table,
                                      std::uint64_t record_count,
                                      const std::function<const std::vector<std::uint8_t>&(std::uint64_t)>& record) {
  const BlockPlan plan = PlanBlocks(table, RecordSize(table), record_count);
  const std::filesystem::path path = directory / table.file_name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const auto write = [&](const std::vector<std::uint8_t>& bytes) {
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  write(WriteHeader(table, TableHeader(table), &plan));
  for (std::size_t block = 1; block <= plan.TotalBlocks(); ++block) write(BuildBlock(plan, block, record));
  if (!out) throw std::runtime_error("cannot write " + path.string());
  return path;
}

}  // namespace

std::filesystem::path WriteLargeParadoxTable(const std::filesystem::path& directory, const ParadoxTableFixture& table,
                                             std::uint64_t record_count) {
  if (table.rows.empty()) throw std::invalid_argument("a large table repeats its rows; give some");
  BlobFileBuilder no_blobs;
  std::vector<std::vector<std::uint8_t>> pattern;
  for (const auto& row : table.rows) pattern.push_back(EncodeRecord(table, row, no_blobs));
  return WriteLargeTable(directory, table, record_count,
                         [&](std::uint64_t i) -> const std::vector<std::uint8_t>& { return pattern[i % pattern.size()]; });
}

std::filesystem::path WriteLargeParadoxTable(const std::filesystem::path& directory, const ParadoxTableFixture& table,
                                             std::uint64_t record_count, const ParadoxRowSource& row_of) {
  BlobFileBuilder no_blobs;
  std::vector<std::string> row;
  std::vector<std::uint8_t> record;
  return WriteLargeTable(directory, table, record_count, [&](std::uint64_t i) -> const std::vector<std::uint8_t>& {
    row_of(i, row);
    record = EncodeRecord(table, row, no_blobs);
    return record;
  });
}

std::vector<std::filesystem::path> WriteParadoxTableWithLongBlobs(const std::filesystem::path& directory,
                                                                  const ParadoxTableFixture& table,
                                                                  const std::map<std::string, ParadoxLongBlob>& long_blobs) {
  if (table.rows.size() != 1) throw std::invalid_argument("a table with long blobs holds one record");
  if (table.encrypted) throw std::invalid_argument("long blobs are written unencrypted");
  ParadoxTableFixture short_values = table;
  std::vector<std::size_t> long_fields;
  for (std::size_t i = 0; i < table.fields.size(); ++i) {
    if (long_blobs.count(table.fields[i].name) == 0) continue;
    if (std::string("MBFO").find(table.fields[i].type) == std::string::npos) {
      throw std::invalid_argument("a long blob needs an M, B, F or O field");
    }
    short_values.rows[0][i].clear();
    long_fields.push_back(i);
  }
  if (long_fields.size() != long_blobs.size()) throw std::invalid_argument("a long blob names no blob field");
  const std::vector<std::filesystem::path> written = WriteParadoxTable(directory, short_values);

  const std::filesystem::path mb_path = directory / (BaseName(table.file_name) + ".MB");
  const std::filesystem::path db_path = directory / table.file_name;
  std::vector<std::uint8_t> db = ReadFileBytes(db_path);
  const auto word = [&](std::size_t at) { return static_cast<std::size_t>(db[at] | (db[at + 1] << 8)); };
  const std::size_t block_size = std::size_t{db[0x05]} * 1024;
  const std::size_t record = word(0x02) + (word(0x0E) - 1) * block_size + 6;  // after the block's header
  std::fstream mb(mb_path, std::ios::binary | std::ios::in | std::ios::out | std::ios::ate);
  std::string piece;
  for (const std::size_t i : long_fields) {
    const ParadoxLongBlob& blob = long_blobs.at(table.fields[i].name);
    const auto start = static_cast<std::uint64_t>(mb.tellp());
    const std::uint64_t blocks = (9 + blob.length + kMbBlockSize - 1) / kMbBlockSize;
    ByteWriter header;
    header.U8(2).U16LE(static_cast<std::uint16_t>(blocks)).U32LE(static_cast<std::uint32_t>(blob.length));
    header.U16LE(kModificationNumber);
    const std::vector<std::uint8_t> header_bytes = header.Image();
    mb.write(reinterpret_cast<const char*>(header_bytes.data()), static_cast<std::streamsize>(header_bytes.size()));
    std::string leader;
    const std::size_t leader_size = static_cast<std::size_t>(table.fields[i].size);
    for (std::uint64_t offset = 0; offset < blob.length; offset += piece.size()) {
      piece.clear();
      blob.piece_of(offset, piece);
      if (piece.empty() || piece.size() > blob.length - offset) throw std::invalid_argument("a long blob's piece does not fit it");
      if (leader.size() < leader_size) leader += piece.substr(0, leader_size - leader.size());
      mb.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    }
    const std::string padding(static_cast<std::size_t>(start + blocks * kMbBlockSize - start - 9 - blob.length), '\0');
    mb.write(padding.data(), static_cast<std::streamsize>(padding.size()));
    // The field in the record: the leader, then the reference to the block.
    std::size_t at = record;
    for (std::size_t f = 0; f < i; ++f) at += ParadoxLayoutOf(table.fields[f]).record_bytes;
    std::copy(leader.begin(), leader.end(), db.begin() + static_cast<std::ptrdiff_t>(at));
    const auto put32 = [&](std::size_t offset, std::uint64_t value) {
      for (std::size_t b = 0; b < 4; ++b) db[offset + b] = static_cast<std::uint8_t>(value >> (8 * b));
    };
    put32(at + leader_size, start | 0xFF);
    put32(at + leader_size + 4, blob.length);
    db[at + leader_size + 8] = static_cast<std::uint8_t>(kModificationNumber);
  }
  if (!mb) throw std::runtime_error("cannot write " + mb_path.string());
  WriteFileBytes(db_path, db);
  return written;
}

std::vector<std::filesystem::path> WriteParadoxDatabase(const std::filesystem::path& directory,
                                                        std::vector<ParadoxTableFixture> tables) {
  for (const auto& dependent : tables) {
    for (const auto& constraint : dependent.constraints) {
      const auto master = std::find_if(tables.begin(), tables.end(), [&](const ParadoxTableFixture& table) {
        return Upper(table.file_name) == Upper(constraint.master_table);
      });
      if (master == tables.end()) throw std::invalid_argument("no master table " + constraint.master_table);
      ParadoxDependentFixture link;
      link.name = constraint.name;
      link.dependent_table = dependent.file_name;
      for (const auto& name : constraint.fields) link.dependent_fields.push_back(FieldNumber(dependent, name));
      link.key_fields = constraint.master_fields;
      link.cascade = constraint.cascade;
      master->dependents.push_back(link);
    }
  }
  std::vector<std::filesystem::path> written;
  for (const auto& table : tables) {
    const auto files = WriteParadoxTable(directory, table);
    written.insert(written.end(), files.begin(), files.end());
  }
  return written;
}

}  // namespace orvinel::testing
