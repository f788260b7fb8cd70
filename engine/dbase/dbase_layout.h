#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Offsets, sizes and marker values of the dBASE and FoxPro table and index files. Offsets are
// counted from the start of the structure named in each group; integers are little-endian unless
// a name says otherwise.
namespace orvinel::engine::dbase::layout {

// ---- .DBF table header ----------------------------------------------------------------------
constexpr std::size_t kTableHeaderSize = 32;
constexpr std::size_t kVersionOffset = 0;
constexpr std::size_t kRecordCountOffset = 4;
constexpr std::size_t kHeaderLengthOffset = 8;
constexpr std::size_t kRecordLengthOffset = 10;
constexpr std::size_t kTableFlagsOffset = 28;  // production MDX / structural CDX
constexpr std::size_t kLanguageDriverOffset = 29;

constexpr std::uint8_t kProductionIndexFlag = 0x01;
constexpr std::uint8_t kDescriptorEnd = 0x0D;
constexpr std::uint8_t kDatabaseContainerFlag = 0x04;  // Visual FoxPro: the table is a .DBC
constexpr std::size_t kBacklinkSize = 263;  // Visual FoxPro: the owning .DBC's path after the descriptor end
// The most bytes a header can span: its length is a 16-bit value.
constexpr std::size_t kMaxHeaderLength = 0xFFFF;

// Version bytes: every value a known writer puts in byte 0.
constexpr std::uint8_t kVersionDbase2 = 0x02;            // a header of its own (below)
constexpr std::uint8_t kVersionPlain = 0x03;             // no memo: dBASE III+ to 5, FoxBASE+, FoxPro, Clipper
constexpr std::uint8_t kVersionLevel7Plain = 0x04;       // level 7, no memo
constexpr std::uint8_t kVersionDbase5Plain = 0x05;
constexpr std::uint8_t kVersionVisualObjects = 0x07;
constexpr std::uint8_t kVersionVisualFoxPro = 0x30;
constexpr std::uint8_t kVersionVisualFoxProAutoInc = 0x31;
constexpr std::uint8_t kVersionVisualFoxProVarchar = 0x32;
constexpr std::uint8_t kVersionDbase4SqlTable = 0x43;
constexpr std::uint8_t kVersionDbase4SqlSystem = 0x63;
constexpr std::uint8_t kVersionDbase4MemoVariant = 0x7B;
constexpr std::uint8_t kVersionDbase3Memo = 0x83;
constexpr std::uint8_t kVersionVisualObjectsMemo = 0x87;
constexpr std::uint8_t kVersionDbase4Memo = 0x8B;        // dBASE IV and level 5 with a .DBT
constexpr std::uint8_t kVersionLevel7Memo = 0x8C;
constexpr std::uint8_t kVersionDbase4SqlMemo = 0x8E;
constexpr std::uint8_t kVersionDbase4SqlSystemMemo = 0xCB;
constexpr std::uint8_t kVersionHiPerSixMemo = 0xE5;      // Clipper add-on with an .SMT
constexpr std::uint8_t kVersionFoxPro2Memo = 0xF5;
constexpr std::uint8_t kVersionFoxBase = 0xFB;
// The low three bits say the level; 4 is level 7 (48-byte descriptors).
constexpr std::uint8_t kVersionLevelMask = 0x07;
constexpr std::uint8_t kVersionLevel7 = 0x04;

// Descriptor of dBASE III+, IV, 5, FoxPro and Clipper tables.
constexpr std::size_t kDescriptorSize = 32;
constexpr std::size_t kDescriptorNameSize = 11;
constexpr std::size_t kDescriptorTypeOffset = 11;
constexpr std::size_t kDescriptorLengthOffset = 16;
constexpr std::size_t kDescriptorDecimalsOffset = 17;
constexpr std::size_t kDescriptorFoxFlagsOffset = 18;  // Visual FoxPro field flags
constexpr std::uint8_t kFoxFieldSystem = 0x01;         // hidden system column (_NullFlags)
constexpr std::uint8_t kFoxFieldNullable = 0x02;       // has a null bit in _NullFlags
constexpr std::uint8_t kFoxFieldBinary = 0x04;         // character or memo kept as bytes, no code page
constexpr char kNullFlagsType = '0';                   // type letter of the _NullFlags column

// Level 7: the language driver name, then 48-byte descriptors.
constexpr std::size_t kLevel7LanguageNameOffset = 32;
constexpr std::size_t kLevel7LanguageNameSize = 32;
constexpr std::size_t kLevel7DescriptorsOffset = 68;
constexpr std::size_t kLevel7DescriptorSize = 48;
constexpr std::size_t kLevel7NameSize = 32;
constexpr std::size_t kLevel7TypeOffset = 32;
constexpr std::size_t kLevel7LengthOffset = 33;
constexpr std::size_t kLevel7DecimalsOffset = 34;

// dBASE II: 16-byte descriptors from offset 8, a 16-bit record count at 1, up to 32 fields.
constexpr std::size_t kDbase2RecordCountOffset = 1;
constexpr std::size_t kDbase2RecordLengthOffset = 6;
constexpr std::size_t kDbase2DescriptorsOffset = 8;
constexpr std::size_t kDbase2DescriptorSize = 16;
constexpr std::size_t kDbase2NameSize = 11;
constexpr std::size_t kDbase2TypeOffset = 11;
constexpr std::size_t kDbase2LengthOffset = 12;
constexpr std::size_t kDbase2DecimalsOffset = 15;
constexpr std::size_t kDbase2MaxFields = 32;
constexpr std::size_t kDbase2FirstRecordOffset = kDbase2DescriptorsOffset + kDbase2MaxFields * kDbase2DescriptorSize + 1;

// ---- Records --------------------------------------------------------------------------------
constexpr std::size_t kDeletionFlagSize = 1;  // before the fields of every record
constexpr std::uint8_t kRecordDeleted = '*';  // deletion flag; any other first byte is a live record
constexpr std::uint8_t kEndOfFile = 0x1A;     // written after the last record by most writers
// Field widths of binary values.
constexpr std::size_t kBinaryMemoPointerSize = 4;  // Visual FoxPro memo, general and blob fields; others: digits
constexpr std::size_t kVfpDateTimeSize = 8;        // Julian day, then milliseconds, both 32-bit
constexpr std::int64_t kJulianDayOf0001 = 1'721'425;  // Julian day number of 0001-01-01, less one
constexpr int kCurrencyDecimals = 4;  // Visual FoxPro Y: the integer is the value times 10 000

// ---- Memo files (.DBT, .FPT) ----------------------------------------------------------------
// dBASE III .DBT: 512-byte blocks whatever the header says; a memo runs to 0x1A 0x1A (or 0x1A 0x00).
constexpr std::size_t kDbase3MemoBlockSize = 512;
constexpr std::uint8_t kDbase3MemoEnd = 0x1A;
// dBASE IV/5/7 .DBT: block size at 20 (LE); a memo block starts FF FF 08 00 and its length
// (LE, counting those 8 bytes).
constexpr std::size_t kDbtBlockSizeOffset = 20;
constexpr std::size_t kDbtMemoHeadSize = 8;
constexpr std::uint8_t kDbtMemoSignature[4] = {0xFF, 0xFF, 0x08, 0x00};
constexpr std::size_t kDbtMemoLengthOffset = 4;
// FoxPro .FPT: every number big-endian; block size at 6; a block starts with the memo's type and
// its length (not counting these 8 bytes).
constexpr std::size_t kFptBlockSizeOffset = 6;
constexpr std::size_t kFptMemoHeadSize = 8;
constexpr std::size_t kFptMemoLengthOffset = 4;
constexpr std::size_t kMemoHeaderReadSize = 32;  // what the reader needs of either header

// ---- Level-7 field-properties block (after the descriptor end) ----------------------------
// Block header: counts and offsets (relative to the block start) of the arrays, then the block's
// size. The custom properties (designer notes) and the data-area offset at 4, 6 and 12 are not read.
constexpr std::size_t kPropertiesHeaderSize = 16;
constexpr std::size_t kPropertiesStandardCountOffset = 0;
constexpr std::size_t kPropertiesStandardArrayOffset = 2;
constexpr std::size_t kPropertiesRiCountOffset = 8;
constexpr std::size_t kPropertiesRiArrayOffset = 10;
constexpr std::size_t kPropertiesBlockSizeOffset = 14;
// Standard property entry.
constexpr std::size_t kStandardPropertySize = 15;
constexpr std::size_t kPropertyGenerationOffset = 0;
constexpr std::size_t kPropertyFieldOffset = 2;
constexpr std::size_t kPropertyKindOffset = 4;
constexpr std::size_t kPropertyValueOffsetOffset = 11;  // relative to the block start
constexpr std::size_t kPropertyValueSizeOffset = 13;
constexpr std::uint8_t kPropertyRequired = 1;
constexpr std::uint8_t kPropertyMinimum = 2;
constexpr std::uint8_t kPropertyMaximum = 3;
constexpr std::uint8_t kPropertyDefault = 4;
// Sizes of a minimum, maximum or default value in the record format of its field.
constexpr std::size_t kDateValueSize = 8;      // D: yyyymmdd
constexpr std::size_t kLogicalValueSize = 1;   // L: T/F (Y/N)
constexpr std::size_t kIntegerValueSize = 4;   // I and +: sortable big-endian
constexpr std::size_t kDoubleValueSize = 8;    // O and @: sortable big-endian double
// Referential-integrity entry: each text is an offset (relative to the block start) and a size.
constexpr std::size_t kRiEntrySize = 22;
constexpr std::size_t kRiRoleOffset = 0;
constexpr std::size_t kRiSequenceOffset = 1;  // 0 = a dropped rule
constexpr std::size_t kRiNameOffset = 3;
constexpr std::size_t kRiOtherTableOffset = 7;
constexpr std::size_t kRiBehaviourOffset = 11;
constexpr std::size_t kRiFieldCountOffset = 12;
constexpr std::size_t kRiThisTagOffset = 14;
constexpr std::size_t kRiOtherTagOffset = 18;
constexpr std::uint8_t kRiMaster = 0x07;
constexpr std::uint8_t kRiDependent = 0x08;
constexpr std::uint8_t kRiUpdateCascade = 0x10;
constexpr std::uint8_t kRiDeleteCascade = 0x01;

// ---- Production .MDX ------------------------------------------------------------------------
constexpr std::size_t kMdxPageSize = 512;
constexpr std::size_t kMdxTagSlotsOffset = 25;
constexpr std::size_t kMdxTagEntryLengthOffset = 26;
constexpr std::size_t kMdxTagsInUseOffset = 28;
// Tag-table entries: dBASE IV/5 use 32 bytes with an 11-byte name; level-7 files 43 bytes with a
// 33-byte name. The table starts one entry length after the first page.
constexpr std::size_t kMdxTagEntrySize = 32;
constexpr std::size_t kMdxTagNameSize = 11;
constexpr std::size_t kMdxTagKeyFormatOffset = 15;
constexpr std::size_t kMdxLevel7TagEntrySize = 43;
constexpr std::size_t kMdxLevel7TagNameSize = 33;
constexpr std::size_t kMdxLevel7TagKeyFormatOffset = 37;
constexpr std::size_t kMdxTagHeaderPageOffset = 0;
constexpr std::size_t kMdxTagNameOffset = 4;
constexpr std::uint8_t kMdxKeyIsField = 0x10;
// Tag header, at its page.
constexpr std::size_t kMdxTagFlagsOffset = 8;
constexpr std::size_t kMdxKeyExpressionOffset = 24;
constexpr std::size_t kMdxKeyExpressionSize = 220;
constexpr std::size_t kMdxTagHeaderReadSize = kMdxKeyExpressionOffset + kMdxKeyExpressionSize;
constexpr std::uint8_t kMdxDescending = 0x08;
constexpr std::uint8_t kMdxDistinct = 0x20;
constexpr std::uint8_t kMdxUnique = 0x40;

// ---- Compound .CDX ----------------------------------------------------------------------------
constexpr std::size_t kCdxPageSize = 512;
constexpr std::size_t kCdxTagHeaderSize = 1024;  // header page plus expression pool
constexpr std::size_t kCdxRootOffset = 0;
constexpr std::size_t kCdxKeyLengthOffset = 12;
constexpr std::size_t kCdxOptionsOffset = 14;
constexpr std::size_t kCdxDescendingOffset = 502;
constexpr std::size_t kCdxKeyExpressionPositionOffset = 508;
constexpr std::size_t kCdxKeyExpressionLengthOffset = 510;
constexpr std::size_t kCdxExpressionPoolOffset = 512;
constexpr std::size_t kCdxExpressionPoolSize = 512;
constexpr std::uint8_t kCdxUnique = 0x01;
// Nodes of the tag-name tree.
constexpr std::size_t kCdxNodeAttributesOffset = 0;
constexpr std::size_t kCdxNodeKeyCountOffset = 2;
constexpr std::uint16_t kCdxNodeLeaf = 0x02;
// Leaf node: bit-field layout of its entries, entries from 24, key bytes packed from the end.
// An entry holds, from its lowest bit, the record number (here: the tag header's offset), the
// count of bytes shared with the key before and the count of trailing blanks left out.
constexpr std::size_t kCdxLeafRecordBitsOffset = 20;
constexpr std::size_t kCdxLeafDuplicateBitsOffset = 21;
constexpr std::size_t kCdxLeafTrailingBitsOffset = 22;
constexpr std::size_t kCdxLeafEntryBytesOffset = 23;
constexpr std::size_t kCdxLeafEntriesOffset = 24;
constexpr std::size_t kCdxLeafMaxEntryBytes = 8;   // an entry is read as one 64-bit value
constexpr std::size_t kCdxLeafMaxRecordBits = 32;
constexpr std::size_t kCdxLeafMaxCountBits = 16;   // duplicate and trailing counts
// Interior node: entries of key bytes, record number and child offset (both 32-bit big-endian).
constexpr std::size_t kCdxInteriorEntriesOffset = 12;
constexpr std::size_t kCdxInteriorRecordSize = 4;
constexpr std::size_t kCdxInteriorChildSize = 4;
constexpr std::size_t kCdxTreeMaxDepth = 16;

// ---- Code-page file (.cpg) -----------------------------------------------------------------
constexpr std::size_t kCodePageFileMaxSize = 256;
// The code page of tables whose header names none: they come from DOS-era programs.
constexpr int kUnmarkedTableCodePage = 437;
// A DOS memo editor's soft return: the line break it makes where it wraps a line at its window's
// width, in the middle of a word as often as after a blank. It is no part of the text typed, and
// memo text is read without it.
constexpr std::string_view kSoftReturn = "\x8D\n";

}  // namespace orvinel::engine::dbase::layout
