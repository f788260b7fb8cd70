#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvinel::engine {

// An engine status: high byte the category, low byte the code within it; 0 is success.
using DBIResult = std::uint16_t;

constexpr DBIResult DBIERR_NONE = 0;
constexpr DBIResult DBIERR_BOF = 0x2201;
constexpr DBIResult DBIERR_EOF = 0x2202;
constexpr DBIResult DBIERR_OBJNOTFOUND = 0x2208;
constexpr DBIResult DBIERR_BLOBFILEMISSING = 0x220A;
constexpr DBIResult DBIERR_LDNOTFOUND = 0x220B;
constexpr DBIResult DBIERR_HEADERCORRUPT = 0x2301;
constexpr DBIResult DBIERR_FILECORRUPT = 0x2302;
constexpr DBIResult DBIERR_DIRNOACCESS = 0x2403;
constexpr DBIResult DBIERR_FILENOACCESS = 0x2405;
constexpr DBIResult DBIERR_INVALIDPARAM = 0x2702;
constexpr DBIResult DBIERR_NOSUCHFILE = 0x2704;
constexpr DBIResult DBIERR_UNKNOWNTBLTYPE = 0x2707;
constexpr DBIResult DBIERR_UNKNOWNFILE = 0x2708;
constexpr DBIResult DBIERR_NOSUCHINDEX = 0x270D;
constexpr DBIResult DBIERR_UNKNOWNDB = 0x271E;
constexpr DBIResult DBIERR_INVALIDPASSWORD = 0x271F;
constexpr DBIResult DBIERR_INVALIDDIR = 0x2722;
constexpr DBIResult DBIERR_NOSUCHTABLE = 0x2728;
constexpr DBIResult DBIERR_ALIASNOTOPEN = 0x273C;
constexpr DBIResult DBIERR_FILEBUSY = 0x2803;
constexpr DBIResult DBIERR_DIRBUSY = 0x2804;
constexpr DBIResult DBIERR_FILELOCKED = 0x2805;
constexpr DBIResult DBIERR_DIRLOCKED = 0x2806;
constexpr DBIResult DBIERR_NOTSUFFTABLERIGHTS = 0x2902;
constexpr DBIResult DBIERR_READONLYDIR = 0x2904;
constexpr DBIResult DBIERR_TBLENCRYPTED = 0x2907;
constexpr DBIResult DBIERR_OSENOENT = 0x2B02;
constexpr DBIResult DBIERR_OSENOPATH = 0x2B03;
constexpr DBIResult DBIERR_OSEACCES = 0x2B05;

// The engine's own English message text for a status ("At end of table." ...).
std::string EngineMessage(DBIResult code);

// "1 byte", "2 bytes": a count with its noun, singular or plural as the count asks.
std::string CountOf(std::uint64_t count, const std::string& singular, const std::string& plural);

// A file offset as errors show it: "0x0023" (at least four hex digits).
std::string HexOffset(std::uint64_t offset);
// Where in a file a fault lies, as the detail of every damaged-file error starts: "offset 0x0023: <what>".
std::string AtOffset(std::uint64_t offset, std::string_view what);

// One context entry of an engine error, shown as "Label: value" ("Table", "File", "Alias" ...).
struct ErrorContext {
  std::string label;
  std::string value;
};

// Every failure of the engine layer. The message is the engine's text, then (for a damaged
// file) a plain sentence of what is wrong, then one line per context, then the detail: what was
// read, where, and what was expected.
class EDBEngineError : public std::runtime_error {
 public:
  EDBEngineError(DBIResult code, std::vector<ErrorContext> contexts = {}, std::string detail = {},
                 std::string summary = {});

  DBIResult ErrorCode() const { return m_code; }
  const std::string& Detail() const { return m_detail; }
  const std::string& Summary() const { return m_summary; }
  // The value of the first context with this label, empty when there is none.
  std::string Context(const std::string& label) const;
  // The same error with one more context entry in front, unless it has that label already.
  EDBEngineError WithContext(const std::string& label, const std::string& value) const;

 private:
  DBIResult m_code;
  std::vector<ErrorContext> m_contexts;
  std::string m_detail;
  std::string m_summary;
};

// Raises EDBEngineError for a non-zero status. When the engine call that returned the status left
// a fuller error (contexts, detail), that one is raised.
void Check(DBIResult status);

// Used by the engine calls: remember the error behind a status for Check, and return its code.
DBIResult SetPendingError(const EDBEngineError& error);
void ClearPendingError();

}  // namespace orvinel::engine
