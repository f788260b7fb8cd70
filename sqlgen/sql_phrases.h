#pragma once

#include <string>
#include <string_view>

namespace orvinel::sqlgen {

// The phrases of one server section of the map file, each named after its key. A load assigns only
// the keys its section holds; the others keep what an earlier load gave them.
struct tSQLStrings {
  std::string StartComment;
  std::string EndComment;
  std::string CreateTable;
  std::string DropTable;
  std::string CreateDB;
  std::string CreateDBUser;
  std::string DropDB;
  std::string Default;
  std::string Check;
  std::string CheckSplit;
  std::string Primary;
  std::string Foreign;
  std::string Index;
  std::string RunScript;
  std::string Required;
  std::string NotRequired;
  std::string FieldMask;
  std::string EOL;
  // The referential actions a foreign key gets for its update and delete rules, handed together
  // (delete, then update) to "Foreign" as its fifth text; empty leaves the server's own rule.
  std::string UpdateCascade;
  std::string UpdateRestrict;
  std::string DeleteCascade;
  std::string DeleteRestrict;
  // How the server writes the logical values TRUE and FALSE (1 and 0 for a BIT or NUMBER(1)
  // column); empty keeps the words.
  std::string BooleanTrue;
  std::string BooleanFalse;

  // The data script (all optional; a section needs DataInsert or DataCopy to have one).
  std::string DataBegin;            // a line before the first table: client encoding, transaction
  std::string DataEnd;              // a line after the last table
  std::string DataInsert;           // statement start: table (%0:s), column list (%1:s)
  std::string DataCopy;             // instead of DataInsert: a bulk load of tab-separated lines
  std::string DataRowSeparator;     // between the rows of one statement (default ",")
  std::string DataRows;             // rows per statement (default 1)
  std::string DataControl;          // a control character (%d) inside a quoted value
  std::string DataControlText;      // a text with control characters, from its UTF-8 bytes in hex (%s)
  std::string DataIdentityStart;    // before a table with an autoincrement field: table, field
  std::string DataIdentityRestart;  // after it: table, field, highest value (%2:d), next (%3:d)
  std::string DataDateRange;        // first and last date the server holds: "0001-01-01 9999-12-31"
  std::string DataInvalid;          // "NULL": a value the server cannot hold is written as NULL
  std::string DataTextNul;          // "NO": the server's text cannot hold the character NUL
  std::string NameLimit;            // the longest name the server takes, in bytes
  std::string DataLiteralLimit;     // longest value text of one statement; longer ones go in pieces
  std::string DataPieceFirst;       // first piece of value %0:d: %1:s its literal
  std::string DataPieceNext;        // each further piece
  std::string DataPieceValue;       // what stands in the row for the pieced value %0:d
  std::string DataPieceEnd;         // after the row that used pieces
};

// Where a table's checks go, as "CheckSplit" says: inside its CREATE TABLE ("FALSE"), or as
// statements of their own after it ("TRUE"). Any other value writes no checks.
enum class CheckPlacement { none, in_table, separate };
CheckPlacement CheckPlacementOf(const tSQLStrings& phrases);

// Sets the phrase named by the line's key (the text before the first "~") to its value (the text
// up to the next "~"). A key that names no phrase leaves the line without effect.
void ParsePhraseLine(const std::string& line, tSQLStrings& phrases);

// A name or value made inert inside a comment of the script: every comment mark of the section
// (StartComment, EndComment) is broken by a space (a one-character mark becomes "_"), so the text
// can neither end the comment nor open a nested one, and control characters (line breaks, which
// end a "--" comment) become spaces.
std::string CommentText(std::string_view text, const tSQLStrings& phrases);

}  // namespace orvinel::sqlgen
