#pragma once

#include <cstddef>
#include <cstdint>

// Where things sit in the files of a Paradox table family. Header, index-header and .VAL control
// numbers are little-endian; values inside records and .VAL checks use the sortable encoding.
namespace orvinel::engine::paradox::layout {

// ---- Common header of .DB, .PX, .Xnn/.XGn and .Ynn/.YGn files ----
constexpr std::size_t kRecordSize = 0x00;        // word
constexpr std::size_t kHeaderSize = 0x02;        // word; data block 1 starts here
constexpr std::size_t kFileType = 0x04;          // byte
constexpr std::size_t kBlockSizeKiB = 0x05;      // byte: data block size in KiB
constexpr std::size_t kRecordCount = 0x06;       // int: live records
constexpr std::size_t kBlocksInFile = 0x0C;      // word
constexpr std::size_t kFirstDataBlock = 0x0E;    // word: first block of the chain, 0 = none
constexpr std::size_t kFirstIndexedField = 0x15; // byte, .Xnn/.XGn: .DB number of the first indexed field
constexpr std::size_t kFieldCount = 0x21;        // word
constexpr std::size_t kKeyFieldCount = 0x23;     // word
constexpr std::size_t kEncryptionOld = 0x25;     // int: levels 3.x and .PX/.Y files
constexpr std::size_t kSortOrder = 0x29;         // byte: collation, decides the code page of level-3.x tables
constexpr std::size_t kChangeCount = 0x2E;       // byte; the .VAL copies it into its byte 0
constexpr std::size_t kVersionId = 0x39;         // byte
constexpr std::size_t kIndexFlags = 0x55;        // byte, .Xnn/.XGn
constexpr std::size_t kFixedHeaderEnd = 0x58;    // levels 3.x and all .PX/.Y files: the field array starts here

// Level-4+ extension of .DB and .X files (version id 5 and above).
constexpr std::size_t kEncryptionNew = 0x5C;     // int, when kEncryptionOld holds kEncryptionMoved
constexpr std::size_t kCodePage = 0x6A;          // word: DOS/Windows code page, 0 = not recorded
constexpr std::size_t kExtendedHeaderEnd = 0x78; // the field array starts here

constexpr std::uint32_t kEncryptionMoved = 0xFF00FF00;

// ---- Data blocks of a .DB file: block k (from 1) starts at header size + (k - 1) * block size ----
constexpr std::size_t kBlockNext = 0x00;         // word: next block of the chain, 0 = last (the previous one at 0x02)
constexpr std::size_t kBlockLastRecord = 0x04;   // signed word: offset of the last record; negative = empty
constexpr std::size_t kBlockHeaderSize = 6;      // records follow, packed
constexpr std::uint8_t kBlockSizesKiB[] = {1, 2, 3, 4, 8, 16, 32};

// ---- Blob reference at the end of a blob field (after the leader bytes) ----
constexpr std::size_t kBlobOffsetAndIndex = 0;   // int: bits 8-31 .MB offset, bits 0-7 sub-allocation index
constexpr std::size_t kBlobLength = 4;           // int
constexpr std::uint8_t kBlobOwnBlock = 0xFF;     // index of a blob that has its own block(s)

// ---- .MB file: 4 KiB blocks, block 0 the header ----
constexpr std::size_t kMbBlockSize = 4096;
constexpr std::uint8_t kMbSingleBlob = 2;
constexpr std::uint8_t kMbSubAllocated = 3;
constexpr std::size_t kMbBlockType = 0x00;       // byte
constexpr std::size_t kMbBlockCount = 0x01;      // word: 4 KiB blocks taken
constexpr std::size_t kMbSingleLength = 0x03;    // int, type 2: the blob's length
constexpr std::size_t kMbSingleData = 0x09;      // type 2: the blob's bytes
constexpr std::size_t kMbGraphicHeaderSize = 8;  // graphics: 8 more bytes before the image
constexpr std::size_t kMbSubEntries = 0x0C;      // type 3: 64 entries of 5 bytes
constexpr std::size_t kMbSubEntrySize = 5;
constexpr std::size_t kMbSubEntryCount = 64;
constexpr std::size_t kMbSubUnit = 16;           // type 3: offsets and lengths in 16-byte units

// Encryption works on 256-byte chunks (data blocks from their start, the .MB from the file's start).
constexpr std::size_t kCryptChunkSize = 256;

// Sizes inside the variable part.
constexpr std::size_t kPointerSize = 4;           // in-memory pointers left in the file
constexpr std::size_t kTableNameSize = 79;        // stored table name, version ids below kVersion7
constexpr std::size_t kTableNameSize7 = 261;      // stored table name, version id kVersion7
constexpr std::size_t kFieldNumberSize = 2;       // word per field
constexpr std::size_t kPrimaryIndexRecordExtra = 6;  // a .PX record: the key fields and 6 bytes of block links
constexpr std::uint16_t kDescendingFieldBit = 0x8000;  // in an .X file's field-number list

// File types (byte kFileType); 4 and 7 are no table or index this engine opens.
constexpr std::uint8_t kKeyedTable = 0;
constexpr std::uint8_t kPrimaryIndex = 1;
constexpr std::uint8_t kUnkeyedTable = 2;
constexpr std::uint8_t kSingleIndexNonMaintained = 3;
constexpr std::uint8_t kSingleIndexMaintained = 5;
constexpr std::uint8_t kCompositeIndexNonMaintained = 6;
constexpr std::uint8_t kCompositeIndexMaintained = 8;

// Version ids (byte kVersionId); levels 4 and 5 write 0x09 and 0x0B.
constexpr std::uint8_t kVersion30 = 0x03;
constexpr std::uint8_t kVersion35 = 0x04;
constexpr std::uint8_t kVersion4First = 0x05;  // first id with the level-4 extension
constexpr std::uint8_t kVersion7 = 0x0C;

// Index flags (byte kIndexFlags).
constexpr std::uint8_t kIndexCaseInsensitive = 0x01;
constexpr std::uint8_t kIndexDescending = 0x10;
constexpr std::uint8_t kIndexUnique = 0x20;

// Limits of the format, used to judge counts read from a file.
constexpr std::size_t kMaxFields = 255;
constexpr std::size_t kMaxHeaderBytes = 0xFFFF;  // the header size is a word
constexpr std::size_t kMaxValBytes = 4 << 20;    // far beyond 255 checks and any constraint list seen

// Field type codes.
constexpr std::uint8_t kTypeAlpha = 0x01;
constexpr std::uint8_t kTypeDate = 0x02;
constexpr std::uint8_t kTypeShort = 0x03;
constexpr std::uint8_t kTypeLong = 0x04;
constexpr std::uint8_t kTypeMoney = 0x05;
constexpr std::uint8_t kTypeNumber = 0x06;
constexpr std::uint8_t kTypeLogical = 0x09;
constexpr std::uint8_t kTypeMemo = 0x0C;
constexpr std::uint8_t kTypeBinary = 0x0D;
constexpr std::uint8_t kTypeFormattedMemo = 0x0E;
constexpr std::uint8_t kTypeOle = 0x0F;
constexpr std::uint8_t kTypeGraphic = 0x10;
constexpr std::uint8_t kTypeTime = 0x14;
constexpr std::uint8_t kTypeTimestamp = 0x15;
constexpr std::uint8_t kTypeAutoIncrement = 0x16;
constexpr std::uint8_t kTypeBcd = 0x17;
constexpr std::uint8_t kTypeBytes = 0x18;

constexpr std::size_t kBlobReferenceSize = 10;  // blob fields: leader bytes + this reference into the .MB
constexpr std::size_t kBcdRecordSize = 17;      // sign/decimals byte + 32 digits
constexpr std::size_t kBcdDigits = 32;
constexpr std::size_t kMaxBcdDecimals = 32;
constexpr std::uint8_t kBcdPositive = 0x80;     // first byte: set for values that are not negative
constexpr std::uint8_t kBcdDecimalsMask = 0x3F; // first byte: the count of decimals
constexpr std::uint8_t kLogicalFalse = 0x80;
constexpr std::uint8_t kLogicalTrue = 0x81;

// ---- .VAL file ----
// Byte 0x00 is a copy of the .DB's kChangeCount; the footer is the direct test of fit (below).
constexpr std::size_t kValVersion = 0x01;        // byte
constexpr std::size_t kValCheckCount = 0x02;     // byte
constexpr std::size_t kValFooterOffset = 0x09;   // int, level 4+
constexpr std::size_t kValRintOffset = 0x0D;     // int, level 4+; 0 = no referential integrity
constexpr std::size_t kValFirstCheck = 0x35;

constexpr std::uint8_t kValVersion3 = 0x01;      // level-3.x layout: checks only, no footer
constexpr std::uint8_t kValVersion4First = 0x09; // level-4+ layout

// Check record: a fixed head, then the present parts in this order: lookup, min, max, default, picture.
constexpr std::size_t kCheckFieldIndex = 0x00;   // byte, 0-based
constexpr std::size_t kCheckPictureLength = 0x01;// byte, with its terminating zero
constexpr std::size_t kCheckRequired = 0x02;     // byte
constexpr std::size_t kCheckLookupFlags = 0x03;  // byte
constexpr std::size_t kCheckHasLookup = 0x04;    // int, non-zero = present
constexpr std::size_t kCheckHasMin = 0x0C;       // int
constexpr std::size_t kCheckHasMax = 0x10;       // int
constexpr std::size_t kCheckHasDefault = 0x14;   // int
constexpr std::size_t kCheckHasPicture = 0x18;   // int
constexpr std::size_t kCheckHeadSize = 0x1C;
constexpr std::size_t kCheckLookupSize = 0x50;   // lookup table name, zero-terminated, then left-over text
constexpr std::uint8_t kLookupFlagsMask = 0x03;  // bit 0: all corresponding fields, bit 1: help and fill

// Footer (level 4+): field count, a word of unknown meaning, byte count of the rest after the
// type list; then field numbers, type/size pairs, stored table name and field names.
constexpr std::size_t kFooterFieldCount = 0x00;  // word
constexpr std::size_t kFooterNameBytes = 0x04;   // word
constexpr std::size_t kFooterHeadSize = 0x06;    // the field numbers start here

// Referential-integrity area: a count of dependent records, the records, then the master section.
constexpr std::size_t kRintDependentCount = 0x00;   // word
constexpr std::size_t kRintDependentsStart = 0x02;
constexpr std::size_t kRintDependentSize = 0x1E0;
constexpr std::size_t kRintName = 0x000;
constexpr std::size_t kRintNameSize = 0x40;
constexpr std::size_t kRintMasterTable = 0x0D4;
constexpr std::size_t kRintTableNameSize = 0x72;
constexpr std::size_t kRintUpdateRule = 0x19A;   // word: 1 cascade, 0 prohibit
constexpr std::size_t kRintFieldCount = 0x19E;   // word
constexpr std::size_t kRintThisFields = 0x1A0;   // 16 words
constexpr std::size_t kRintOtherFields = 0x1C0;  // 16 words
constexpr std::size_t kRintMaxFields = 16;

constexpr std::size_t kMasterMarker = 0x000;     // word: 0 no master section, 1 one follows
constexpr std::uint16_t kMasterAbsent = 0;
constexpr std::uint16_t kMasterPresent = 1;
constexpr std::size_t kMasterKeyCount = 0x096;   // word, from the section's first word
constexpr std::size_t kMasterKeyFields = 0x098;  // 16 words
constexpr std::size_t kMasterDependentCount = 0x0B8;  // word
constexpr std::size_t kMasterDependentsStart = 0x0BA;
constexpr std::size_t kMasterEntrySize = 0x12A;
constexpr std::size_t kMasterEntryName = 0x000;
constexpr std::size_t kMasterEntryTable = 0x040;
constexpr std::size_t kMasterEntryTableSize = 0x52;
constexpr std::size_t kMasterEntryRule = 0x106;  // word
constexpr std::size_t kMasterEntryFields = 0x10A;// 16 words

constexpr std::uint8_t kRuleRestrict = 0;
constexpr std::uint8_t kRuleCascade = 1;

}  // namespace orvinel::engine::paradox::layout
