/*
 * Recognises text tables in a directory listing by a .TXT file paired with a schema, and hands
 * requests for structure and records on to the functions that read them. The class adds no state
 * of its own, so both requests work from the file and options they are given.
 */
#include "engine/ascii/ascii_driver.h"

#include "common/ascii_text.h"
#include "engine/ascii/ascii_records.h"
#include "engine/ascii/ascii_table.h"
#include "engine/table_files.h"

namespace orvinel::engine {

bool AsciiDriver::IsTableFile(const std::string& name, const DirectoryListing& listing) const {
  const std::filesystem::path file(name);
  if (UpperAscii(file.extension().string()) != ".TXT") return false;
  // A text file is a table only when a schema describes it.
  return listing.Find(file.stem().string() + ".SCH") != nullptr;
}

bool AsciiDriver::IsTableCompanionFile(const std::string& name, const DirectoryListing& listing) const {
  // A .SCH file counts here even when no .TXT stands beside it, whereas a .TXT counts only
  // together with its schema.
  return IsTableFile(name, listing) || UpperAscii(std::filesystem::path(name).extension().string()) == ".SCH";
}

TableStructure AsciiDriver::ReadStructure(const TableRequest& request) const {
  return ReadAsciiTable(request.file, request.options);
}

std::unique_ptr<RecordReader> AsciiDriver::OpenRecords(const TableRequest& request) const {
  return OpenAsciiRecords(request.file, request.options);
}

}  // namespace orvinel::engine
