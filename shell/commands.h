#pragma once

#include <filesystem>
#include <vector>

#include "shell/workspace.h"

namespace orvinel::shell {

// Select DB Path once the dialog is confirmed: the folder of the first chosen file (with a
// trailing "/") becomes the source directory, and the Tables List holds exactly the chosen
// files' names, extensions kept, sorted ignoring case. A chosen Access database (.mdb, .accdb)
// instead becomes the source itself, with all its tables listed.
void ChooseTableFiles(Workspace& workspace, const std::vector<std::filesystem::path>& files);

// Save Code: writes the code text to the chosen file. In library mode it then writes the library
// project text to the library name followed by ".dpr", in the code file's folder, and tells the
// user "Created <name>.dpr in <folder>". A failed code file leaves the project file unwritten.
void SaveCode(Workspace& workspace, const std::filesystem::path& code_file);

// Save DB Doc: writes the documentation text to the chosen file.
void SaveDbDoc(Workspace& workspace, const std::filesystem::path& documentation_file);

}  // namespace orvinel::shell
