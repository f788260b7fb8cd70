#include "engine/dbase/mdx_reader.h"

#include "engine/byte_cursor.h"
#include "engine/dbase/dbase_layout.h"
#include "engine/dbase/index_file.h"
#include "engine/dbase/index_text.h"

namespace orvinel::engine::dbase {
namespace {


struct TagEntryLayout {
  std::size_t name_size;
  std::size_t key_format_offset;
};

TagEntryLayout EntryLayoutFor(const IndexFile& file, std::size_t entry_length) {
  if (entry_length == layout::kMdxTagEntrySize) return {layout::kMdxTagNameSize, layout::kMdxTagKeyFormatOffset};
  if (entry_length >= layout::kMdxLevel7TagEntrySize) {
    return {layout::kMdxLevel7TagNameSize, layout::kMdxLevel7TagKeyFormatOffset};
  }
  file.Fail(layout::kMdxTagEntryLengthOffset, "tag-table entry length " + std::to_string(entry_length) + " is neither " +
                                                  std::to_string(layout::kMdxTagEntrySize) + " nor at least " +
                                                  std::to_string(layout::kMdxLevel7TagEntrySize));
}

IndexTag ReadTagHeader(const IndexFile& file, std::uint64_t page, IndexTag tag, int code_page) {
  const std::uint64_t offset = page * layout::kMdxPageSize;
  const auto bytes = file.Read(offset, layout::kMdxTagHeaderReadSize, "header of tag " + tag.name);
  ByteCursor header(bytes, file.Path().string(), BytesEnd::part_end, "tag header", DBIERR_HEADERCORRUPT, offset);
  header.Seek(layout::kMdxTagFlagsOffset, "tag flags");
  const std::uint8_t flags = header.U8("tag flags");
  tag.descending = (flags & layout::kMdxDescending) != 0;
  tag.unique = (flags & layout::kMdxUnique) != 0;
  tag.distinct = (flags & layout::kMdxDistinct) != 0;
  header.Seek(layout::kMdxKeyExpressionOffset, "key expression");
  const std::string raw = header.FixedText(layout::kMdxKeyExpressionSize, "key expression");
  tag.expression =
      IndexText(file, offset + layout::kMdxKeyExpressionOffset, raw, "key expression of tag " + tag.name, code_page);
  return tag;
}

}  // namespace

std::vector<IndexTag> ReadMdxTags(const std::filesystem::path& mdx_file, int code_page) {
  const IndexFile file(mdx_file);
  const auto first_page = file.Read(0, layout::kMdxPageSize, "file header");
  ByteCursor header(first_page, mdx_file.string(), BytesEnd::part_end, "index header");
  header.Seek(layout::kMdxTagSlotsOffset, "tag slots");
  const std::uint8_t slots = header.U8("tag slots");
  const std::uint8_t entry_length = header.U8("tag-table entry length");
  header.Seek(layout::kMdxTagsInUseOffset, "tags in use");
  const std::uint16_t tags_in_use = header.U16LE("tags in use");
  const TagEntryLayout entry_layout = EntryLayoutFor(file, entry_length);
  if (tags_in_use > slots) {
    file.Fail(layout::kMdxTagsInUseOffset, CountOf(tags_in_use, "tag", "tags") + " in use, but the tag table has " +
                                               CountOf(slots, "slot", "slots"));
  }

  // The tag table starts one entry after the first page's start.
  const std::uint64_t table_offset = layout::kMdxPageSize + entry_length;
  const auto table = file.Read(table_offset, std::size_t{tags_in_use} * entry_length, "tag table");
  ByteCursor entries(table, mdx_file.string(), BytesEnd::part_end, "tag table", DBIERR_HEADERCORRUPT, table_offset);
  std::vector<IndexTag> tags;
  for (std::size_t i = 0; i < tags_in_use; ++i) {
    const std::size_t entry_start = i * entry_length;
    const std::uint64_t entry_offset = table_offset + entry_start;
    entries.Seek(entry_start + layout::kMdxTagHeaderPageOffset, "tag header page");
    const std::uint32_t page = entries.U32LE("tag header page");
    entries.Seek(entry_start + layout::kMdxTagNameOffset, "tag name");
    const std::string raw_name = entries.FixedText(entry_layout.name_size, "tag name");
    entries.Seek(entry_start + entry_layout.key_format_offset, "key format");
    IndexTag tag;
    tag.key_is_field = (entries.U8("key format") & layout::kMdxKeyIsField) != 0;
    tag.name = IndexText(file, entry_offset + layout::kMdxTagNameOffset, raw_name, "tag name", code_page);
    if (page == 0) file.Fail(entry_offset, "tag " + tag.name + " has its header on page 0, the file header");
    tags.push_back(ReadTagHeader(file, page, tag, code_page));
  }
  return tags;
}

}  // namespace orvinel::engine::dbase
