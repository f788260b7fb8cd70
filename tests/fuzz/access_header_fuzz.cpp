// Input: the first page of an Access file, and the same bytes as stored values for the decoders.
#include <cstring>
#include <span>

#include "engine/access/access_header.h"
#include "engine/access/access_values.h"
#include "engine/dbi_errors.h"
#include "tests/fuzz/fuzz_target.h"

ORVINEL_FUZZ_TARGET(access_header, data, size) {
  const std::span<const std::uint8_t> bytes(data, size);
  using namespace orvinel::engine;
  try {
    access::ParseAccessHeader(bytes, size, "fuzz.mdb");
  } catch (const EDBEngineError&) {
  }
  access::DecodeUnicodeText(bytes);
  access::GuidText(bytes);
  access::DecimalText(bytes, size > 0 ? data[0] % 40 : 0);
  access::OleDecimalText(bytes);
  CivilDate date;
  std::int32_t millisecond = 0;
  access::ExtendedDateTime(bytes, date, millisecond);
  if (size >= 8) {
    double days = 0;
    std::memcpy(&days, data, sizeof days);
    access::DateTimeFromDays(days, date, millisecond);
  }
  return 0;
}
