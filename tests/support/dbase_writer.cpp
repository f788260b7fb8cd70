#include "tests/support/dbase_writer.h"

#include <algorithm>
#include <cstring>

#include "tests/support/byte_writer.h"

namespace orvinel::testing {
namespace {

constexpr std::uint8_t kDescriptorEnd = 0x0D;
constexpr std::uint8_t kEndOfFile = 0x1A;

bool IsLevel7(std::uint8_t version) { return (version & 0x07) == 0x04; }
bool IsVisualFoxPro(std::uint8_t version) { return version >= 0x30 && version <= 0x32; }

std::uint16_t RecordLength(const DbfTable& table) {
  auto length = static_cast<std::uint16_t>(1 + table.record_filler);
  for (const auto& field : table.fields) length = static_cast<std::uint16_t>(length + field.width);
  return length;
}

// The level-7 properties block: header, standard entries, RI entries, then the data they point to.
std::vector<std::uint8_t> PropertiesBlock(const DbfTable& table) {
  constexpr std::size_t kHeader = 16, kStandard = 15, kLink = 22;
  const std::size_t standard_offset = kHeader;
  const std::size_t link_offset = standard_offset + table.properties.size() * kStandard;
  const std::size_t data_offset = link_offset + table.links.size() * kLink;
  ByteWriter data;  // offsets below are relative to the block start
  const auto put = [&](const std::string& text, bool terminated) {
    const auto offset = static_cast<std::uint16_t>(data_offset + data.Size());
    if (terminated) {
      data.ZeroTerminated(text);
    } else {
      data.Bytes(std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    return std::pair<std::uint16_t, std::uint16_t>{offset, static_cast<std::uint16_t>(text.size() + (terminated ? 1 : 0))};
  };
  ByteWriter entries;
  for (const auto& property : table.properties) {
    const bool has_value = property.kind != 1;
    const auto [offset, size] = has_value ? put(property.value, false) : std::pair<std::uint16_t, std::uint16_t>{0, 0};
    entries.U16LE(property.generation).U16LE(property.field_number).U8(property.kind).U8(1).U8(0x02).Zeros(4);
    entries.U16LE(offset).U16LE(size);
  }
  for (const auto& link : table.links) {
    const auto name = put(link.name, true);
    const auto other = put(link.other_table, true);
    const auto this_tag = put(link.this_tag, true);
    const auto other_tag = put(link.other_tag, true);
    entries.U8(link.master ? 0x07 : 0x08).U16LE(link.sequence);
    entries.U16LE(name.first).U16LE(name.second).U16LE(other.first).U16LE(other.second);
    entries.U8(static_cast<std::uint8_t>((link.update_cascade ? 0x10 : 0) | (link.delete_cascade ? 0x01 : 0)));
    entries.U16LE(link.field_count);
    entries.U16LE(this_tag.first).U16LE(this_tag.second).U16LE(other_tag.first).U16LE(other_tag.second);
  }
  ByteWriter block;
  block.U16LE(static_cast<std::uint16_t>(table.properties.size())).U16LE(static_cast<std::uint16_t>(standard_offset));
  block.U16LE(0).U16LE(static_cast<std::uint16_t>(link_offset));
  block.U16LE(static_cast<std::uint16_t>(table.links.size())).U16LE(static_cast<std::uint16_t>(link_offset));
  block.U16LE(static_cast<std::uint16_t>(data_offset)).U16LE(static_cast<std::uint16_t>(data_offset + data.Size()));
  block.Bytes(entries.Image()).Bytes(data.Image());
  return block.Image();
}

}  // namespace

namespace {

// Header and descriptors, stating `count` records.
std::vector<std::uint8_t> HeaderImage(const DbfTable& table, std::uint32_t count) {
  const bool level7 = IsLevel7(table.version);
  const std::vector<std::uint8_t> properties =
      level7 && (!table.properties.empty() || !table.links.empty()) ? PropertiesBlock(table) : std::vector<std::uint8_t>{};
  const std::size_t descriptors = (level7 ? 68 : 32) + table.fields.size() * (level7 ? 48 : 32);
  const std::size_t header_length =
      descriptors + (table.descriptor_end ? 1 : 0) + (IsVisualFoxPro(table.version) ? 263 : 0) + properties.size();

  ByteWriter image;
  image.U8(table.version).U8(124).U8(1).U8(15);  // last update 2024-01-15, years since 1900
  image.U32LE(count).U16LE(static_cast<std::uint16_t>(header_length)).U16LE(RecordLength(table));
  image.PadTo(28).U8((table.production_index ? 0x01 : 0x00) | (table.database_container ? 0x06 : 0x00)).U8(table.language_driver).U16LE(0);
  if (level7) image.FixedText(table.language_name, 32).Zeros(4);
  std::uint32_t displacement = 1;
  for (const auto& field : table.fields) {
    if (level7) {
      image.FixedText(field.name, 32).U8(static_cast<std::uint8_t>(field.type));
      image.U8(static_cast<std::uint8_t>(field.width)).U8(field.decimals).Zeros(13);
      continue;
    }
    const bool wide = field.type == 'C' && field.width > 255;
    image.FixedText(field.name, 11).U8(static_cast<std::uint8_t>(field.type)).U32LE(displacement);
    image.U8(static_cast<std::uint8_t>(field.width & 0xFF));
    image.U8(wide ? static_cast<std::uint8_t>(field.width >> 8) : field.decimals).U8(field.flags).Zeros(13);
    displacement += field.width;
  }
  if (table.descriptor_end) image.U8(kDescriptorEnd);
  if (IsVisualFoxPro(table.version)) image.FixedText(table.backlink, 263);  // the owning database container
  image.Bytes(properties);
  return image.Image();
}

void AppendRecord(std::vector<std::uint8_t>& out, const DbfTable& table, const DbfRecord& record) {
  out.push_back(record.deleted ? '*' : ' ');
  for (std::size_t i = 0; i < table.fields.size(); ++i) {
    const std::string value = i < record.values.size() ? record.values[i] : std::string();
    const std::size_t width = table.fields[i].width;
    for (std::size_t j = 0; j < width; ++j) out.push_back(j < value.size() ? static_cast<std::uint8_t>(value[j]) : ' ');
  }
  out.insert(out.end(), table.record_filler, ' ');
}

}  // namespace

std::vector<std::uint8_t> DbfImage(const DbfTable& table) {
  std::vector<std::uint8_t> image = HeaderImage(table, static_cast<std::uint32_t>(table.records.size()));
  for (const auto& record : table.records) AppendRecord(image, table, record);
  image.push_back(kEndOfFile);
  return image;
}

void WriteDbfFile(const std::filesystem::path& path, const DbfTable& table, std::uint64_t count,
                  const std::function<void(std::uint64_t index, DbfRecord& record)>& fill) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const auto header = HeaderImage(table, static_cast<std::uint32_t>(count));
  out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
  std::vector<std::uint8_t> buffer;
  DbfRecord record;
  for (std::uint64_t index = 0; index < count; ++index) {
    record.deleted = false;
    fill(index, record);
    AppendRecord(buffer, table, record);
    if (buffer.size() >= (1 << 20)) {
      out.write(reinterpret_cast<const char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
      buffer.clear();
    }
  }
  buffer.push_back(kEndOfFile);
  out.write(reinterpret_cast<const char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
}

MemoWriter::MemoWriter(MemoFormat format, std::uint16_t block_size, const std::filesystem::path& path)
    : m_format(format),
      m_block_size(format == MemoFormat::dbase3 ? 512 : block_size != 0 ? block_size : format == MemoFormat::foxpro ? 64 : 512) {
  // The .FPT header takes 512 bytes whatever the block size; the first memo follows it.
  const std::size_t header_size = format == MemoFormat::foxpro ? std::max<std::size_t>(512, m_block_size) : m_block_size;
  m_next_block = static_cast<std::uint32_t>((header_size + m_block_size - 1) / m_block_size);
  if (!path.empty()) {
    m_file = std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::trunc);
    std::vector<std::uint8_t> header = Header();
    header.resize(static_cast<std::size_t>(m_next_block) * m_block_size, 0);
    m_file->write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
  }
}

MemoWriter::~MemoWriter() {
  if (!m_file) return;
  const std::vector<std::uint8_t> header = Header();
  m_file->seekp(0);
  m_file->write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
}

std::vector<std::uint8_t> MemoWriter::Header() const {
  ByteWriter header;
  if (m_format == MemoFormat::foxpro) {
    for (int shift = 24; shift >= 0; shift -= 8) header.U8(static_cast<std::uint8_t>(m_next_block >> shift));
    header.U8(0).U8(0).U8(static_cast<std::uint8_t>(m_block_size >> 8)).U8(static_cast<std::uint8_t>(m_block_size & 0xFF));
  } else {
    header.U32LE(m_next_block).Zeros(4).FixedText("TABLE", 8);
    header.U8(m_format == MemoFormat::dbase3 ? 0x03 : 0x00).Zeros(3).U16LE(m_block_size);
  }
  return header.Image();
}

void MemoWriter::Put(const std::vector<std::uint8_t>& bytes) {
  if (m_file) {
    m_file->write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  } else {
    m_blocks.insert(m_blocks.end(), bytes.begin(), bytes.end());
  }
}

std::uint32_t MemoWriter::Add(std::string_view data, std::uint32_t type) {
  ByteWriter memo;
  switch (m_format) {
    case MemoFormat::dbase3:
      memo.Bytes(std::vector<std::uint8_t>(data.begin(), data.end())).U8(kEndOfFile).U8(kEndOfFile);
      break;
    case MemoFormat::dbase4:
      memo.U8(0xFF).U8(0xFF).U8(0x08).U8(0x00).U32LE(static_cast<std::uint32_t>(data.size() + 8));
      memo.Bytes(std::vector<std::uint8_t>(data.begin(), data.end()));
      break;
    case MemoFormat::foxpro:
      for (const std::uint32_t number : {type, static_cast<std::uint32_t>(data.size())}) {
        for (int shift = 24; shift >= 0; shift -= 8) memo.U8(static_cast<std::uint8_t>(number >> shift));
      }
      memo.Bytes(std::vector<std::uint8_t>(data.begin(), data.end()));
      break;
  }
  const std::size_t blocks = std::max<std::size_t>(1, (memo.Size() + m_block_size - 1) / m_block_size);
  memo.PadTo(blocks * m_block_size);
  Put(memo.Image());
  const std::uint32_t first = m_next_block;
  m_next_block += static_cast<std::uint32_t>(blocks);
  return first;
}

std::vector<std::uint8_t> MemoWriter::Image() const {
  std::vector<std::uint8_t> image = Header();
  const std::size_t header_size = static_cast<std::size_t>(m_next_block) * m_block_size - m_blocks.size();
  image.resize(header_size, 0);
  image.insert(image.end(), m_blocks.begin(), m_blocks.end());
  return image;
}

std::string RightAligned(std::string_view text, std::size_t width) {
  return text.size() >= width ? std::string(text.substr(0, width)) : std::string(width - text.size(), ' ') + std::string(text);
}

std::string MemoPointer(std::uint32_t block, std::size_t width) {
  if (width == 4) return LittleEndianInt32(static_cast<std::int32_t>(block));
  return RightAligned(block == 0 ? "" : std::to_string(block), width);
}

std::string LittleEndianInt32(std::int32_t value) {
  std::string bytes;
  for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((static_cast<std::uint32_t>(value) >> shift) & 0xFF);
  return bytes;
}

std::string LittleEndianInt64(std::int64_t value) {
  return LittleEndianInt32(static_cast<std::int32_t>(value & 0xFFFFFFFF)) +
         LittleEndianInt32(static_cast<std::int32_t>(static_cast<std::uint64_t>(value) >> 32));
}

std::string LittleEndianDouble(double value) {
  std::int64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return LittleEndianInt64(bits);
}

std::string VfpDateTime(std::int32_t julian_day, std::int32_t millisecond) {
  return LittleEndianInt32(julian_day) + LittleEndianInt32(millisecond);
}

std::string Level7Timestamp(double milliseconds) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &milliseconds, sizeof bits);
  std::string bytes;
  for (int shift = 56; shift >= 0; shift -= 8) bytes += static_cast<char>((bits >> shift) & 0xFF);
  return bytes;
}

std::string NullFlags(std::size_t width, const std::vector<int>& bits) {
  std::string bytes(width, '\0');
  for (const int bit : bits) bytes[static_cast<std::size_t>(bit / 8)] = static_cast<char>(bytes[static_cast<std::size_t>(bit / 8)] | (1 << (bit % 8)));
  return bytes;
}

std::vector<std::uint8_t> MdxImage(const std::string& table_base, const std::vector<IndexTagFixture>& tags,
                                   bool long_entries) {
  constexpr std::size_t kPage = 512, kSlots = 48;
  const std::size_t entry_length = long_entries ? 43 : 32;
  const std::size_t name_size = long_entries ? 33 : 11;
  const std::size_t key_format_at = long_entries ? 37 : 15;
  const std::size_t key_type_at = long_entries ? 42 : 20;
  // Header and tag table fill the first pages; each tag header then takes one 1024-byte block.
  const std::size_t table_end = kPage + entry_length * (kSlots + 1);
  const std::size_t first_tag_page = (table_end + 1023) / 1024 * 2;
  const std::size_t pages = first_tag_page + 2 * tags.size();

  ByteWriter image;
  image.U8(2).U8(124).U8(1).U8(15).FixedText(table_base, 16);
  image.U16LE(2).U16LE(1024).U8(1).U8(kSlots).U8(static_cast<std::uint8_t>(entry_length)).U8(0);
  image.U16LE(static_cast<std::uint16_t>(tags.size())).U8(0).U8(0);
  image.U32LE(static_cast<std::uint32_t>(pages)).U32LE(static_cast<std::uint32_t>(pages)).U32LE(0);
  image.U8(124).U8(1).U8(15);
  for (std::size_t i = 0; i < tags.size(); ++i) {
    const std::size_t entry = kPage + entry_length * (i + 1);
    image.PadTo(entry);
    image.U32LE(static_cast<std::uint32_t>(first_tag_page + 2 * i)).FixedText(tags[i].name, name_size);
    image.PadTo(entry + key_format_at).U8(tags[i].field_key ? 0x10 : 0x00);
    image.PadTo(entry + key_type_at).U8(static_cast<std::uint8_t>(tags[i].key_type));
  }
  for (std::size_t i = 0; i < tags.size(); ++i) {
    const auto& tag = tags[i];
    const std::size_t header = (first_tag_page + 2 * i) * kPage;
    image.PadTo(header);
    std::uint8_t flags = tag.key_type == 'C' ? 0x10 : 0x00;
    if (tag.descending) flags |= 0x08;
    if (tag.unique) flags |= 0x40;
    if (tag.distinct) flags |= 0x20;
    image.U32LE(0).U32LE(2).U8(flags).U8(static_cast<std::uint8_t>(tag.key_type)).Zeros(2);
    image.U16LE(10).U16LE(40).U16LE(0).U16LE(16).U8(0).Zeros(2).U8(tag.unique ? 1 : 0);
    image.FixedText(tag.expression, 220);
  }
  image.PadTo(pages * kPage);
  return image.Image();
}

std::vector<std::uint8_t> CdxImage(const std::vector<IndexTagFixture>& tags, std::size_t tags_per_leaf) {
  constexpr std::size_t kNode = 512, kHeader = 1024, kNameLength = 10;
  std::vector<IndexTagFixture> sorted = tags;
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  if (tags_per_leaf == 0) tags_per_leaf = std::max<std::size_t>(sorted.size(), 1);
  const std::size_t leaves = std::max<std::size_t>((sorted.size() + tags_per_leaf - 1) / tags_per_leaf, 1);
  // One leaf is the root itself; several hang below one interior root.
  const std::size_t first_leaf = leaves == 1 ? kHeader : kHeader + kNode;
  const std::size_t first_tag = first_leaf + leaves * kNode;

  const auto tag_header = [](ByteWriter& image, std::size_t at, std::size_t key_length, std::uint8_t options,
                             bool descending, const std::string& expression) {
    image.PadTo(at);
    image.U32LE(0xFFFFFFFF).U32LE(0xFFFFFFFF).U32LE(0).U16LE(static_cast<std::uint16_t>(key_length));
    image.U8(options).U8(1);
    image.PadTo(at + 502).U16LE(descending ? 1 : 0);
    image.U16LE(static_cast<std::uint16_t>(expression.size() + 1)).U16LE(0);  // FOR after the key, empty
    image.U16LE(0).U16LE(static_cast<std::uint16_t>(expression.size() + 1));
    image.ZeroTerminated(expression).PadTo(at + kHeader);
  };
  const auto padded = [](std::string name) {
    name.resize(kNameLength, ' ');
    return name;
  };

  ByteWriter image;
  tag_header(image, 0, kNameLength, 0xE0, false, "");
  image.PutU32LE(0, static_cast<std::uint32_t>(kHeader));

  if (leaves > 1) {
    // Interior root: per child its last key, a record number and the child's offset, big-endian.
    image.PadTo(kHeader);
    image.U16LE(1).U16LE(static_cast<std::uint16_t>(leaves)).U32LE(0xFFFFFFFF).U32LE(0xFFFFFFFF);
    for (std::size_t leaf = 0; leaf < leaves; ++leaf) {
      const std::size_t last = std::min(sorted.size(), (leaf + 1) * tags_per_leaf) - 1;
      for (const char c : padded(sorted[last].name)) image.U8(static_cast<std::uint8_t>(c));
      const auto child = static_cast<std::uint32_t>(first_leaf + leaf * kNode);
      image.U8(0).U8(0).U8(0).U8(0);
      for (int shift = 24; shift >= 0; shift -= 8) image.U8(static_cast<std::uint8_t>(child >> shift));
    }
  }

  // Leaves: 4-byte entries of 16 bits header offset, 8 bits shared prefix, 8 bits trailing blanks.
  constexpr std::size_t kEntryBytes = 4;
  for (std::size_t leaf = 0; leaf < leaves; ++leaf) {
    const std::size_t begin = leaf * tags_per_leaf;
    const std::size_t end = std::min(sorted.size(), begin + tags_per_leaf);
    const std::size_t at = first_leaf + leaf * kNode;
    image.PadTo(at);
    image.U16LE(leaves == 1 ? 3 : 2).U16LE(static_cast<std::uint16_t>(end - begin)).U32LE(0xFFFFFFFF).U32LE(0xFFFFFFFF);
    image.U16LE(0).U32LE(0xFFFF).U8(0xFF).U8(0xFF).U8(16).U8(8).U8(8).U8(kEntryBytes);
    std::string previous;
    std::vector<std::uint8_t> key_area;  // grows from the node's end backwards
    for (std::size_t i = begin; i < end; ++i) {
      const std::string key = padded(sorted[i].name);
      std::size_t shared = 0;
      while (shared < previous.size() && previous[shared] == key[shared]) ++shared;
      std::size_t trailing = 0;
      while (trailing < kNameLength - shared && key[kNameLength - 1 - trailing] == ' ') ++trailing;
      const auto header_offset = static_cast<std::uint32_t>(first_tag + i * kHeader);
      image.U32LE(header_offset | static_cast<std::uint32_t>(shared << 16) | static_cast<std::uint32_t>(trailing << 24));
      const std::string stored = key.substr(shared, kNameLength - shared - trailing);
      key_area.insert(key_area.begin(), stored.begin(), stored.end());
      previous = key;
    }
    image.PadTo(at + kNode - key_area.size()).Bytes(key_area);
  }

  for (std::size_t i = 0; i < sorted.size(); ++i) {
    const auto& tag = sorted[i];
    tag_header(image, first_tag + i * kHeader, 20, static_cast<std::uint8_t>(0x60 | (tag.unique ? 0x01 : 0)),
               tag.descending, tag.expression);
  }
  return image.Image();
}

std::string Level7Long(std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value) ^ 0x80000000u;
  std::string bytes;
  for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((bits >> shift) & 0xFF);
  return bytes;
}

std::string Level7Double(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  bits = value >= 0 ? (bits | 0x8000000000000000ull) : ~bits;
  std::string bytes;
  for (int shift = 56; shift >= 0; shift -= 8) bytes += static_cast<char>((bits >> shift) & 0xFF);
  return bytes;
}

}  // namespace orvinel::testing
