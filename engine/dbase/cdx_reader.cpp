/*
 * Lists the tags of a compound index by walking the tree of tag names that starts at the file's
 * directory root. ReadCdxTags takes the root and the key length from the first page,
 * DirectoryWalker descends to the leaves and gathers a name and a header offset from each entry,
 * and ReadTagHeader turns each of those into an IndexTag. The walk is complete before the first
 * tag header is read, so damage in the directory surfaces before any tag is built. Counts, widths
 * and lengths found in the file are checked before they are used to step through a page.
 */
#include "engine/dbase/cdx_reader.h"

#include <set>
#include <string>
#include <utility>

#include "common/ascii_text.h"
#include "engine/byte_cursor.h"
#include "engine/dbase/dbase_layout.h"
#include "engine/dbase/index_file.h"
#include "engine/dbase/index_text.h"

namespace orvinel::engine::dbase {
namespace {

// Keys and expressions are padded with blanks or zero bytes.
constexpr std::string_view kKeyPadding{" \0", 2};
constexpr int kBitsPerByte = 8;


// A tag's name and the file offset of its header, as the directory lists them.
struct DirectoryEntry {
  // Padding is already trimmed, but the bytes are still in the file's code page; ReadTagHeader has
  // them decoded.
  std::string raw_name;
  std::uint64_t header_offset;
  // File offset of the leaf entry itself, not of the tag; it goes to IndexText together with the
  // name that was found there.
  std::uint64_t found_at;
};

// Goes depth first and takes children in the order of their parent's entries, which is what gives
// the tags their directory order. An object serves one walk: the visited set is not cleared
// between walks. It holds a reference to the file, which must outlive it.
class DirectoryWalker {
 public:
  DirectoryWalker(const IndexFile& file, std::size_t key_length) : m_file(file), m_key_length(key_length) {}

  void Walk(std::uint64_t node_offset, std::size_t depth) {
    // The root has depth 0, so a node at depth 16 is still read and one at 17 fails. This bounds
    // the recursion.
    if (depth > layout::kCdxTreeMaxDepth) m_file.Fail(node_offset, "tag directory is deeper than any real file");
    // A child offset that leads back to an ancestor would otherwise repeat its subtree until the
    // depth limit, and a node shared by two parents would list its tags twice.
    if (!m_visited.insert(node_offset).second) m_file.Fail(node_offset, "tag directory node is reached twice");
    const auto node = m_file.Read(node_offset, layout::kCdxPageSize, "tag directory node");
    ByteCursor cursor(node, m_file.Path().string(), BytesEnd::part_end, "tag directory", DBIERR_HEADERCORRUPT,
                      node_offset);
    cursor.Seek(layout::kCdxNodeAttributesOffset, "node attributes");
    const std::uint16_t attributes = cursor.U16LE("node attributes");
    cursor.Seek(layout::kCdxNodeKeyCountOffset, "node key count");
    const std::uint16_t key_count = cursor.U16LE("node key count");
    // The leaf bit alone decides; other attribute bits are ignored.
    if ((attributes & layout::kCdxNodeLeaf) != 0) {
      ReadLeaf(cursor, node_offset, key_count);
    } else {
      WalkInterior(cursor, node_offset, key_count, depth);
    }
  }

  // Moves the list out, so call it once, after Walk has returned.
  std::vector<DirectoryEntry> TakeEntries() { return std::move(m_entries); }

 private:
  void WalkInterior(ByteCursor& cursor, std::uint64_t node_offset, std::size_t key_count, std::size_t depth) {
    // With a 10-byte key an entry takes 10 + 4 + 4 = 18 bytes, and the 500 bytes from offset 12
    // hold at most 27 of them.
    const std::size_t entry_size = m_key_length + layout::kCdxInteriorRecordSize + layout::kCdxInteriorChildSize;
    if (key_count * entry_size > layout::kCdxPageSize - layout::kCdxInteriorEntriesOffset) {
      m_file.Fail(node_offset + layout::kCdxNodeKeyCountOffset,
                  CountOf(key_count, "key", "keys") + " of " + std::to_string(entry_size) +
                      " bytes do not fit in a node");
    }
    std::vector<std::uint64_t> children;
    for (std::size_t i = 0; i < key_count; ++i) {
      // The seek skips the key and the record number, because a full walk needs only the child's
      // offset. That offset is big-endian, unlike the node's key count.
      cursor.Seek(layout::kCdxInteriorEntriesOffset + i * entry_size + m_key_length + layout::kCdxInteriorRecordSize,
                  "child node");
      children.push_back(cursor.U32BE("child node"));
    }
    for (const auto child : children) Walk(child, depth + 1);
  }

  void ReadLeaf(ByteCursor& cursor, std::uint64_t node_offset, std::size_t key_count) {
    cursor.Seek(layout::kCdxLeafRecordBitsOffset, "leaf bit counts");
    const std::uint8_t record_bits = cursor.U8("record number bits");
    cursor.Seek(layout::kCdxLeafDuplicateBitsOffset, "duplicate count bits");
    const std::uint8_t duplicate_bits = cursor.U8("duplicate count bits");
    cursor.Seek(layout::kCdxLeafTrailingBitsOffset, "trailing count bits");
    const std::uint8_t trailing_bits = cursor.U8("trailing count bits");
    cursor.Seek(layout::kCdxLeafEntryBytesOffset, "leaf entry size");
    const std::uint8_t entry_bytes = cursor.U8("leaf entry size");
    // The 8-byte limit lets an entry fit the 64-bit value it is unpacked into, and the three
    // widths together must fit the entry: 16+4+4 bits fill 3 bytes exactly. The limits on single
    // widths also keep the shifts below under 64.
    if (entry_bytes == 0 || entry_bytes > layout::kCdxLeafMaxEntryBytes ||
        record_bits + duplicate_bits + trailing_bits > entry_bytes * kBitsPerByte ||
        record_bits > layout::kCdxLeafMaxRecordBits || duplicate_bits > layout::kCdxLeafMaxCountBits ||
        trailing_bits > layout::kCdxLeafMaxCountBits) {
      m_file.Fail(node_offset + layout::kCdxLeafRecordBitsOffset,
                  "leaf entry layout (" + std::to_string(record_bits) + "+" + std::to_string(duplicate_bits) + "+" +
                      std::to_string(trailing_bits) + " bits in " + std::to_string(entry_bytes) +
                      " bytes) is not possible");
    }
    const std::size_t entries_end = layout::kCdxLeafEntriesOffset + key_count * entry_bytes;
    if (entries_end > layout::kCdxPageSize) {
      m_file.Fail(node_offset + layout::kCdxNodeKeyCountOffset,
                  std::to_string(key_count) + " leaf entries of " + std::to_string(entry_bytes) +
                      " bytes do not fit in a node");
    }
    // Key bytes are packed from the end of the node backwards; each key shares its first
    // `duplicate` bytes with the key before and leaves out `trailing` blanks.
    std::size_t key_end = layout::kCdxPageSize;
    // Holds the whole key with its trailing blanks restored, since the next entry may share bytes
    // that reach into them. It starts empty, so the first entry must have a duplicate count of 0.
    std::string previous;
    for (std::size_t i = 0; i < key_count; ++i) {
      cursor.Seek(layout::kCdxLeafEntriesOffset + i * entry_bytes, "leaf entry");
      const auto packed = cursor.Bytes(entry_bytes, "leaf entry");
      std::uint64_t value = 0;
      // Builds the value from the last byte down, as the entry is little-endian: bytes 00 04 32
      // become 0x320400.
      for (std::size_t b = packed.size(); b > 0; --b) value = (value << kBitsPerByte) | packed[b - 1];
      // With widths 16, 4 and 4, the value 0x320400 splits into header offset 0x0400, 2 shared
      // bytes and 3 blanks left out.
      const std::uint64_t header_offset = value & Mask(record_bits);
      const std::size_t duplicate = (value >> record_bits) & Mask(duplicate_bits);
      const std::size_t trailing = (value >> (record_bits + duplicate_bits)) & Mask(trailing_bits);
      const std::uint64_t entry_offset = node_offset + layout::kCdxLeafEntriesOffset + i * entry_bytes;
      if (duplicate > previous.size() || duplicate + trailing > m_key_length) {
        m_file.Fail(entry_offset, "leaf entry shares " + std::to_string(duplicate) + " and leaves out " +
                                      CountOf(trailing, "byte", "bytes") + " of a " + std::to_string(m_key_length) +
                                      "-byte key");
      }
      // Cannot wrap after the check above. A 10-byte key with 2 shared bytes and 3 blanks left out
      // stores 5.
      const std::size_t stored = m_key_length - duplicate - trailing;
      // key_end never falls below entries_end: it starts at the page's end, and this check limits
      // each step down to the gap that is left.
      if (stored > key_end - entries_end) {
        m_file.Fail(entry_offset, "key bytes of leaf entry " + std::to_string(i + 1) + " overlap the entries");
      }
      // If the key before began at 504, a key of 5 stored bytes lies at 499 to 503.
      key_end -= stored;
      cursor.Seek(key_end, "leaf key");
      const auto key_bytes = cursor.Bytes(stored, "leaf key");
      std::string key = previous.substr(0, duplicate);
      key.append(key_bytes.begin(), key_bytes.end());
      key.append(trailing, ' ');
      previous = key;
      m_entries.push_back({TrimRight(key, kKeyPadding), header_offset, entry_offset});
    }
  }

  // Shifting a 64-bit value by 64 is undefined, hence the separate case. A width of 0 gives mask
  // 0, so a count without bits reads as 0.
  static std::uint64_t Mask(unsigned bits) { return bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1; }

  const IndexFile& m_file;
  std::size_t m_key_length;
  std::set<std::uint64_t> m_visited;
  std::vector<DirectoryEntry> m_entries;
};

IndexTag ReadTagHeader(const IndexFile& file, const DirectoryEntry& entry, int code_page) {
  IndexTag tag;
  // The name is decoded first because the messages below quote it.
  tag.name = IndexText(file, entry.found_at, entry.raw_name, "tag name", code_page);
  const auto bytes = file.Read(entry.header_offset, layout::kCdxTagHeaderSize, "header of tag " + tag.name);
  ByteCursor header(bytes, file.Path().string(), BytesEnd::part_end, "tag header", DBIERR_HEADERCORRUPT,
                    entry.header_offset);
  header.Seek(layout::kCdxOptionsOffset, "tag options");
  tag.unique = (header.U8("tag options") & layout::kCdxUnique) != 0;
  header.Seek(layout::kCdxDescendingOffset, "tag order");
  // Any nonzero value means descending.
  tag.descending = header.U16LE("tag order") != 0;
  header.Seek(layout::kCdxKeyExpressionPositionOffset, "key expression position");
  const std::uint16_t position = header.U16LE("key expression position");
  header.Seek(layout::kCdxKeyExpressionLengthOffset, "key expression length");
  const std::uint16_t length = header.U16LE("key expression length");
  // Testing the position first keeps the subtraction from wrapping. At position 500 a length of 12
  // fits and 13 does not; position 512 passes only with length 0.
  if (position > layout::kCdxExpressionPoolSize || length > layout::kCdxExpressionPoolSize - position) {
    file.Fail(entry.header_offset + layout::kCdxKeyExpressionPositionOffset,
              "key expression of tag " + tag.name + " at " + std::to_string(position) + " (" +
                  CountOf(length, "byte", "bytes") + ") lies outside the " +
                  std::to_string(layout::kCdxExpressionPoolSize) + "-byte expression pool");
  }
  // The position counts from the start of the pool, so position 0 is byte 512 of the tag header.
  header.Seek(layout::kCdxExpressionPoolOffset + position, "key expression");
  const std::string raw = TrimRight(header.FixedText(length, "key expression"), kKeyPadding);
  tag.expression = IndexText(file, entry.header_offset + layout::kCdxExpressionPoolOffset + position, raw,
                             "key expression of tag " + tag.name, code_page);
  return tag;
}

}  // namespace

std::vector<IndexTag> ReadCdxTags(const std::filesystem::path& cdx_file, int code_page) {
  const IndexFile file(cdx_file);
  const auto directory = file.Read(0, layout::kCdxPageSize, "tag directory header");
  ByteCursor header(directory, cdx_file.string(), BytesEnd::part_end, "index header");
  header.Seek(layout::kCdxRootOffset, "directory root");
  // Little-endian, while the child offsets inside interior nodes are big-endian.
  const std::uint32_t root = header.U32LE("directory root");
  header.Seek(layout::kCdxKeyLengthOffset, "directory key length");
  const std::uint16_t key_length = header.U16LE("directory key length");
  // The upper limit is 512 - 24 = 488 bytes, the room a leaf has after its fixed part.
  if (key_length == 0 || key_length > layout::kCdxPageSize - layout::kCdxLeafEntriesOffset) {
    file.Fail(layout::kCdxKeyLengthOffset, "directory key length " + std::to_string(key_length) + " is not possible");
  }
  DirectoryWalker walker(file, key_length);
  walker.Walk(root, 0);
  std::vector<IndexTag> tags;
  // One damaged tag header ends the whole read; no partial list is returned.
  for (const auto& entry : walker.TakeEntries()) tags.push_back(ReadTagHeader(file, entry, code_page));
  return tags;
}

}  // namespace orvinel::engine::dbase
