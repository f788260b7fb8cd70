#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/record_reader.h"
#include "sqlgen/value_digest.h"

namespace orvinel::sqlgen {

// What a server does with a value it cannot hold: stop the data script, or write NULL ("NULL").
enum class InvalidValues { stop, write_null };

// Whether the server's text holds the character NUL ("NO": it does not).
enum class TextNul { held, refused };

// The magnitudes of the doubles the server holds besides zero: the least and the greatest.
struct DoubleRange {
  double least = 0;
  double greatest = std::numeric_limits<double>::infinity();
};

// The first and last date the server holds; with `before_christ` it reads a year before 1 as
// "yyyy-mm-dd BC" (0001 BC is the year 0).
struct DateRange {
  engine::CivilDate first{1, 1, 1};
  engine::CivilDate last{9999, 12, 31};
  bool before_christ = false;
};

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

  // Secondary indexes with what the source enforced (all optional; an index takes "Index" when
  // IndexOn is empty or none of its options has a phrase here). IndexOn is the statement:
  // index name (%0:s), table (%1:s), key (%2:s), IndexUnique for a unique index (%3:s),
  // IndexDescending for a descending one (%4:s). The key is its columns (FieldMask) joined by ",",
  // each through IndexCaseInsensitive (text columns) and IndexDescendingKey where they apply.
  std::string IndexOn;
  std::string IndexUnique;
  std::string IndexDescending;      // a word of the statement: the server orders a whole index
  std::string IndexDescendingKey;   // each key column: the server orders column by column
  std::string IndexCaseInsensitive;
  // The statement of an index whose key is an expression, where IndexOn cannot hold one: the same
  // arguments, the key then being one expression.
  std::string IndexComputed;
  // The dBASE/FoxPro key expressions the server indexes: UPPER(field) (%s the column or
  // expression), a character value of %1:d characters padded with blanks (%0:s) before the next
  // part of a key joined by "+" (IndexJoin: %0:s and %1:s), DTOS(date) (%s), STR(number, length,
  // decimals) (%0:s, %1:d, %2:d).
  std::string IndexUpper;
  std::string IndexPad;
  std::string IndexJoin;
  std::string IndexDateText;
  std::string IndexNumberText;

  // The data script (all optional; a section needs DataInsert or DataCopy to have one).
  std::string DataBegin;            // a line before the first table: client encoding, transaction
  std::string DataEnd;              // a line after the last table
  std::string DataInsert;           // statement start: table (%0:s), column list (%1:s)
  std::string DataCopy;             // instead of DataInsert: a bulk load of tab-separated lines
  std::string DataRowSeparator;     // between the rows of one statement (default ",")
  std::string DataControl;          // a control character (%d) inside a quoted value
  std::string DataControlText;      // a text with control characters, from its UTF-8 bytes in hex (%s)
  std::string DataIdentityStart;    // before a table with an autoincrement field: table, field
  std::string DataIdentityRestart;  // after it: table, field, highest value (%2:d), next (%3:d)
  std::string DataPieceFirst;       // first piece of value %0:d: %1:s its literal
  std::string DataPieceNext;        // each further piece
  std::string DataPieceValue;       // what stands in the row for the pieced value %0:d
  std::string DataPieceEnd;         // after the row that used pieces

  // Descriptions of tables and columns (all optional; without them the script says nothing of
  // them): a statement after the table's indexes for the table (%0:s the table, %1:s the text)
  // and for each column (%0:s table, %1:s column, %2:s text), or a clause after a column's
  // default (%0:s the text). A phrase that starts with StartComment is a comment of the script.
  std::string CommentTable;
  std::string CommentColumn;
  std::string CommentClause;
  // A saved query created as a view after the tables (optional): %0:s its name, %1:s its SELECT.
  std::string View;

  // Values read as numbers, flags and dates when the section is loaded; an empty value gives the
  // default written here.
  std::size_t NameLimit = 0;             // the longest name the server takes, in bytes; 0: any
  std::size_t DecimalPrecision = 0;      // the largest precision of an exact numeric type; 0: any
  std::size_t DataDecimalDigits = 0;     // the most significant digits an exact decimal keeps; 0: any
  DoubleRange DataDoubleRange;          // "2.2250738585072014e-308 1.7976931348623157e308"
  std::size_t DataRows = 1;              // rows per statement
  std::size_t DataLiteralLimit = 0;      // longest value text of one statement, longer ones go in pieces; 0: any
  InvalidValues DataInvalid = InvalidValues::stop;
  TextNul DataTextNul = TextNul::held;
  DateRange DataDateRange;              // "0001-01-01 9999-12-31"
  bool NameTrailingBlanks = true;        // "NO": the server takes no name that ends in a blank
  bool NameEmpty = true;                 // "NO": the server takes no empty name
  bool TextCaseSensitive = true;         // "NO": the server's text columns compare without letter case
  std::optional<DateRange> DataTimestampRange;  // DataDateRange without it

  // The verification script (all optional; a section needs VerifyDigest and VerifyTable to have one).
  std::optional<DigestKind> VerifyDigest;  // "MD5", "SHA3-256" or "ELF64"
  std::string VerifyBegin;       // a line before the first table: the tables the results are kept in
  std::string VerifyMissing;     // fails naming the table %0:s when it is not there
  std::string VerifyTable;       // keeps line %3:s, number %2:d, of the figures %1:s of table %0:s
  std::string VerifyEnd;         // shows the lines kept and fails when one is not OK
  std::string VerifyHash;        // the hash number of the text or bytes %0:s
  std::string VerifyNumberText;  // the number %0:s as text
  std::string VerifyJoin;        // the texts %0:s and %1:s joined
  // The canonical text of the column %0:s by its kind (empty: the column itself).
  std::string VerifyInteger;
  std::string VerifyDecimal;
  std::string VerifyLogical;
  std::string VerifyDate;
  std::string VerifyTime;
  std::string VerifyTimestamp;
  std::string VerifyText;
  std::string VerifyBinary;  // its bytes
};

// A phrase's value is not of its kind ("DataRows must be a whole number from 1, not \"x\"").
class EPhraseValue : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where a table's checks go, as "CheckSplit" says: inside its CREATE TABLE ("FALSE"), or as
// statements of their own after it ("TRUE"). Any other value writes no checks.
enum class CheckPlacement { none, in_table, separate };
CheckPlacement CheckPlacementOf(const tSQLStrings& phrases);

// Sets the phrase named by the line's key (the text before the first "~") to its value (the text
// up to the next "~"). Returns false, leaving the phrases as they were, when the key names no
// phrase; raises EPhraseValue for a number, flag or date range that is malformed.
bool ParsePhraseLine(const std::string& line, tSQLStrings& phrases);

// A name or value made inert inside a comment of the script: every comment mark of the section
// (StartComment, EndComment) is broken by a space (a one-character mark becomes "_"), so the text
// can neither end the comment nor open a nested one, and control characters (line breaks, which
// end a "--" comment) become spaces.
std::string CommentText(std::string_view text, const tSQLStrings& phrases);

}  // namespace orvinel::sqlgen
