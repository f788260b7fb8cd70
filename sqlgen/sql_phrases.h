#pragma once

#include <string>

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
};

// Sets the phrase named by the line's key (the text before the first "~") to its value (the text
// up to the next "~"). A key that names no phrase leaves the line without effect.
void ParsePhraseLine(const std::string& line, tSQLStrings& phrases);

}  // namespace orvinel::sqlgen
