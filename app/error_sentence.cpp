/*
 * Turns an exception into one or two sentences for the user. An engine error is translated by its
 * code, with the table or file taken from the error's context; any other exception keeps its own
 * text, closed with a full stop.
 */
#include "app/error_sentence.h"

#include <filesystem>

#include "engine/dbi_errors.h"

namespace orvinel::app {
namespace {

using namespace engine;

QString FileName(const std::string& path) {
  return QString::fromStdString(std::filesystem::path(path).filename().string());
}

// The table or file the error is about, as the user knows it: its name without the folder.
QString Subject(const EDBEngineError& error) {
  // The table is tried first, so an error that names both is told by its table. A value such as
  // /data/ORDERS.DB is shortened to ORDERS.DB.
  for (const char* label : {"Table", "File"}) {
    const std::string value = error.Context(label);
    if (!value.empty()) return FileName(value);
  }
  return {};
}

// Without a name the noun stands alone, so the sentence still reads: "The table is damaged ...".
QString Named(const QString& noun, const QString& name) { return name.isEmpty() ? noun : noun + " " + name; }

QString EngineSentence(const EDBEngineError& error) {
  const QString table = Named("The table", Subject(error));
  const QString summary = QString::fromStdString(error.Summary());
  switch (error.ErrorCode()) {
    case DBIERR_HEADERCORRUPT:
    case DBIERR_FILECORRUPT:
      // The summary's last character, its full stop, is dropped and the rest is put in lower case
      // to stand in brackets: "Bad block." becomes "(bad block)".
      return table + " is damaged and cannot be read" +
             (summary.isEmpty() ? "" : " (" + summary.chopped(1).toLower() + ")") +
             ". The other tables can still be converted.";
    case DBIERR_BLOBFILEMISSING:
      // Reads the File context directly, because Subject would prefer the table's name and it is
      // the memo file that is missing.
      return Named("The memo file", FileName(error.Context("File"))) +
             " is missing. Put it back beside its table and try again; the other tables can still be converted.";
    case DBIERR_UNKNOWNDB:
      return "There is no alias " + QString::fromStdString(error.Context("Alias")) +
             ". Choose one from the list, or choose a folder with Select DB Path.";
    case DBIERR_INVALIDDIR:
    case DBIERR_DIRNOACCESS:
    case DBIERR_OSENOPATH:
      return "The folder cannot be read: it may have been moved or removed. Choose it again with Select DB Path.";
    case DBIERR_NOSUCHTABLE:
    case DBIERR_NOSUCHFILE:
    case DBIERR_OSENOENT:
    case DBIERR_OBJNOTFOUND:
      return table + " is not there any more. Choose the folder again with Select DB Path to list what it holds now.";
    case DBIERR_FILENOACCESS:
    case DBIERR_OSEACCES:
    case DBIERR_NOTSUFFTABLERIGHTS:
      return table + " cannot be opened: this user may not read it. Ask for read access, or copy the tables elsewhere.";
    case DBIERR_TBLENCRYPTED:
    case DBIERR_INVALIDPASSWORD: return table + " is protected by a password and cannot be read.";
    case DBIERR_UNKNOWNTBLTYPE:
    case DBIERR_UNKNOWNFILE:
      return Named("The file", Subject(error)) +
             " is no table of a kind this program reads (Paradox, dBASE, FoxPro, ASCII with a schema, Access).";
    default: return "The command could not finish; the details say what the engine found.";
  }
}

}  // namespace

QString PlainSentence(const std::exception& error) {
  // The cast of a pointer gives null for other exception types, which then fall through to their
  // own text.
  if (const auto* engine_error = dynamic_cast<const EDBEngineError*>(&error)) return EngineSentence(*engine_error);
  // Our own errors (a file that cannot be written, a name refused) are plain sentences already.
  QString text = QString::fromStdString(error.what());
  // An empty text stays empty instead of becoming a lone full stop.
  if (!text.isEmpty() && !text.endsWith('.')) text += '.';
  return text;
}

}  // namespace orvinel::app
