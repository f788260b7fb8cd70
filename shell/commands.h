#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "shell/workspace.h"

namespace orvinel::shell {

// Select DB Path once the dialog is confirmed: the folder of the first chosen file (with a
// trailing "/") becomes the source directory, and the Tables List holds exactly the chosen
// files' names, extensions kept, sorted ignoring case. One chosen folder (a directory, or a path
// ending in "/") becomes the source directory with all of its tables; when they cannot be listed,
// the folder stays the source and the list stays empty. A chosen Access database (.mdb, .accdb)
// becomes the source itself, with all its tables listed.
void ChooseTableFiles(Workspace& workspace, const std::vector<std::filesystem::path>& files);

// What the Save Code dialog offers: a Pascal unit for "PARADOX", an SQL script for a server. The
// code text's own target counts, the target box only before the first Process List.
struct CodeFileType {
  std::string description;
  std::vector<std::string> patterns;
  std::string default_suffix;
};
CodeFileType CodeFileTypeOf(const MainState& state);
// Whether the code text is a Pascal unit (else an SQL script), by the same rule.
bool IsPascalCode(const MainState& state);

// Save Code: writes the code text to the chosen file. A Pascal unit takes the file's name (see
// pascalgen::NameUnitAfterFile; ProcName follows), so that the unit and its project compile; a
// file name that cannot name a unit is refused before anything is written. In library mode it then writes the library
// project text to the library name followed by ".dpr", in the code file's folder, and tells the
// user "Created <name>.dpr in <folder>". A failed code file leaves the project file unwritten.
// Each save that writes its file makes that file's folder the next save dialog's start.
void SaveCode(Workspace& workspace, const std::filesystem::path& code_file);
// The library project file that Save Code writes beside `code_file`; empty outside library mode.
std::filesystem::path LibraryProjectFile(const MainState& state, const std::filesystem::path& code_file);

// Save DB Doc: writes the documentation text to the chosen file; a .md or .html/.htm file gets the
// selected tables documented afresh in Markdown or HTML.
void SaveDbDoc(Workspace& workspace, const std::filesystem::path& documentation_file);

// What the Generate page says Process List will read: "all 3 tables", "2 of 3 tables selected".
std::string SelectionSummary(const TablesList& tables);

}  // namespace orvinel::shell
