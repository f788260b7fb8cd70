#include "engine/dbi_errors.h"

#include <cstdio>
#include <optional>

namespace orvinel::engine {
namespace {

std::string BuildMessage(DBIResult code, const std::vector<ErrorContext>& contexts, const std::string& detail,
                         const std::string& summary) {
  std::string message = EngineMessage(code);
  if (!summary.empty()) message += "\n" + summary;
  for (const auto& context : contexts) message += "\n" + context.label + ": " + context.value;
  if (!detail.empty()) message += "\n" + detail;
  return message;
}

// The error behind the status that the last engine call on this thread returned, as the engine's
// error stack keeps it for its caller.
thread_local std::optional<EDBEngineError> t_pending_error;

}  // namespace

std::string EngineMessage(DBIResult code) {
  switch (code) {
    case DBIERR_BOF: return "At beginning of table.";
    case DBIERR_EOF: return "At end of table.";
    case DBIERR_OBJNOTFOUND: return "Could not find object.";
    case DBIERR_BLOBFILEMISSING: return "BLOB file is missing.";
    case DBIERR_LDNOTFOUND: return "Could not find language driver.";
    case DBIERR_HEADERCORRUPT: return "Corrupt table/index header.";
    case DBIERR_FILECORRUPT: return "Corrupt file - other than header.";
    case DBIERR_DIRNOACCESS: return "Cannot access directory.";
    case DBIERR_FILENOACCESS: return "Cannot access file.";
    case DBIERR_INVALIDPARAM: return "Invalid parameter.";
    case DBIERR_NOSUCHFILE: return "File does not exist.";
    case DBIERR_UNKNOWNTBLTYPE: return "Unknown table type.";
    case DBIERR_UNKNOWNFILE: return "Cannot open file.";
    case DBIERR_NOSUCHINDEX: return "Index does not exist.";
    case DBIERR_UNKNOWNDB: return "Unknown database.";
    case DBIERR_INVALIDPASSWORD: return "Invalid password given.";
    case DBIERR_INVALIDDIR: return "Invalid directory.";
    case DBIERR_NOSUCHTABLE: return "Table does not exist.";
    case DBIERR_ALIASNOTOPEN: return "Alias is not currently opened.";
    case DBIERR_FILEBUSY: return "Table is busy.";
    case DBIERR_DIRBUSY: return "Directory is busy.";
    case DBIERR_FILELOCKED: return "File is locked.";
    case DBIERR_DIRLOCKED: return "Directory is locked.";
    case DBIERR_NOTSUFFTABLERIGHTS: return "Insufficient table rights for operation. Password required.";
    case DBIERR_READONLYDIR: return "This directory is read only.";
    case DBIERR_TBLENCRYPTED: return "Encrypted dBASE tables not supported.";
    case DBIERR_OSENOENT: return "File or directory does not exist.";
    case DBIERR_OSENOPATH: return "Path not found.";
    case DBIERR_OSEACCES: return "Permission denied.";
    default: {
      static constexpr char kHex[] = "0123456789ABCDEF";
      std::string hex;
      for (int shift = 12; shift >= 0; shift -= 4) hex += kHex[(code >> shift) & 0xF];
      return "Engine error $" + hex + ".";
    }
  }
}

std::string CountOf(std::uint64_t count, const std::string& singular, const std::string& plural) {
  return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

std::string HexOffset(std::uint64_t offset) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%04llX", static_cast<unsigned long long>(offset));
  return text;
}

std::string AtOffset(std::uint64_t offset, std::string_view what) {
  return "offset " + HexOffset(offset) + ": " + std::string(what);
}

EDBEngineError::EDBEngineError(DBIResult code, std::vector<ErrorContext> contexts, std::string detail,
                               std::string summary)
    : std::runtime_error(BuildMessage(code, contexts, detail, summary)),
      m_code(code),
      m_contexts(std::move(contexts)),
      m_detail(std::move(detail)),
      m_summary(std::move(summary)) {}

std::string EDBEngineError::Context(const std::string& label) const {
  for (const auto& context : m_contexts) {
    if (context.label == label) return context.value;
  }
  return {};
}

EDBEngineError EDBEngineError::WithContext(const std::string& label, const std::string& value) const {
  for (const auto& context : m_contexts) {
    if (context.label == label) return *this;
  }
  std::vector<ErrorContext> contexts{{label, value}};
  contexts.insert(contexts.end(), m_contexts.begin(), m_contexts.end());
  return EDBEngineError(m_code, std::move(contexts), m_detail, m_summary);
}

void Check(DBIResult status) {
  if (status == DBIERR_NONE) return;
  std::optional<EDBEngineError> pending;
  pending.swap(t_pending_error);
  if (pending && pending->ErrorCode() == status) throw *pending;
  throw EDBEngineError(status);
}

DBIResult SetPendingError(const EDBEngineError& error) {
  t_pending_error = error;
  return error.ErrorCode();
}

void ClearPendingError() { t_pending_error.reset(); }

}  // namespace orvinel::engine
