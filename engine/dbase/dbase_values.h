#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "engine/record_reader.h"

namespace orvinel::engine::dbase {

// Values of dBASE and FoxPro fields from their bytes in a record. A value that cannot be decoded
// (letters in a number, 31 February) becomes kind `invalid` with the reason and the stored text:
// the record around it is sound, so the other fields still read.

// N and F: decimal text, blank-padded, maybe signed, with "." or "," and rarely an exponent.
// Exact: the digits as stored, with no exponent, leading zeros or trailing fractional zeros.
// Blank (also dBASE IV's lone ".") is null; all "*" is an overflow the writer could not store.
void DecodeNumericText(std::string_view stored, FieldValue& value);

// D: "YYYYMMDD"; blanks or zeros are null.
void DecodeDateText(std::string_view stored, FieldValue& value);

// L: T t Y y, F f N n; "?", a blank or a zero byte is null.
void DecodeLogical(char stored, FieldValue& value);

// An integer that counts units of 10^-decimals, as exact decimal text (Visual FoxPro currency).
void DecodeScaledInteger(std::int64_t units, int decimals, FieldValue& value);

// Visual FoxPro T (and its @): Julian day number and milliseconds since midnight.
void DecodeVfpDateTime(std::span<const std::uint8_t, 8> stored, FieldValue& value);

// Level-7 @: a big-endian double of milliseconds; whole days of it are the day number (1 = 1 January
// of year 1).
void DecodeLevel7Timestamp(std::span<const std::uint8_t, 8> stored, FieldValue& value);

// Level-7 O: a big-endian double stored so that bytes sort like values.
void DecodeLevel7Double(std::span<const std::uint8_t, 8> stored, FieldValue& value);

// Level-7 I and +: big-endian with the sign bit inverted; four zero bytes are null.
void DecodeLevel7Integer(std::span<const std::uint8_t, 4> stored, FieldValue& value);

// Little-endian integers as the record holds them.
std::uint32_t LittleEndian32(const std::uint8_t* bytes);
std::uint64_t LittleEndian64(const std::uint8_t* bytes);

}  // namespace orvinel::engine::dbase
