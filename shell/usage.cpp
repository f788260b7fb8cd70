#include "shell/usage.h"

#include "shell/command_line.h"
#include "shell/map_file_places.h"

namespace orvinel::shell {

ProgramOption FindProgramOption(const std::vector<std::string>& parameters) {
  for (const auto& word : parameters) {
    if (word == "--help" || word == "-h") return ProgramOption::help;
    if (word == "--version") return ProgramOption::version;
  }
  return ProgramOption::none;
}

std::string UsageText(const std::string& startup_directory) {
  std::string places;
  int number = 0;
  for (const auto& directory : MapFileDirectories(startup_directory)) {
    places += "  " + std::to_string(++number) + ". " + directory.string() + "/\n";
  }
  return "Usage: orvinel [NAME=VALUE]...\n"
         "       orvinel --help | --version\n"
         "\n"
         "Reads the structure of Paradox, dBASE/FoxPro and text tables and writes an Object Pascal unit\n"
         "or an SQL script that creates them again, and a documentation of the tables. Without an\n"
         "output file the window opens; with a source and an output file the run is unattended: no\n"
         "window, messages on standard error.\n"
         "\n"
         "Parameters (names in any letter case; one trailing \",\" is dropped):\n"
         "  DBPATH=DIR         DATABASEPATH  the directory of the tables (end it with \"/\")\n"
         "  ALIAS=NAME         ALIASNAME     an alias of the alias file instead of a directory\n"
         "  PROCFILE=FILE      PROCEDUREFILE write the code (unit or SQL script) to FILE\n"
         "  DOCFILE=FILE       DOCUMENTATIONFILE  write the documentation to FILE\n"
         "  DOCFORMAT=FORMAT                 TEXT (the default), MARKDOWN or HTML; without it .md and\n"
         "                                   .html/.htm files get Markdown and HTML\n"
         "  PROCNAME=NAME      PROCEDURENAME the unit name of the generated code\n"
         "  TARGET=SERVER      TARGETTYPE    PARADOX (the default) or a server of SQL Maps.txt\n"
         "  CODEPAGE=PAGE                    the code page of every table's text where the headers\n"
         "                                   name none or the wrong one: 850, 1252, 65001 (UTF-8) or a\n"
         "                                   language driver name such as DB437US0\n"
         "\n"
         "Exit status:\n"
         "  0  the output files were written (warnings, such as a missing production index, go to\n"
         "     standard error); also after --help and --version\n"
         "  1  the run failed: an unknown alias, a source that cannot be listed, no map file or\n"
         "     no section for TARGET, a file that cannot be written; the message says which\n"
         "  2  the command line cannot be used: a parameter that names nothing, or, without a\n"
         "     display, no source or no output file\n"
         "  3  the output files were written, and some tables, rows or values were left out or\n"
         "     set aside: a table that cannot be read or written for TARGET is left out with\n"
         "     its reason, and standard error names it\n"
         "\n"
         "The map file \"SQL Maps.txt\" is taken from the first of these folders that holds one:\n" +
         places +
         "\n"
         "Aliases are read from $ORVINEL_ALIASES, else $XDG_CONFIG_HOME/orvinel/aliases.conf\n"
         "(~/.config/orvinel/aliases.conf). See orvinel(1).\n";
}

std::string VersionText() { return std::string("orvinel ") + ORVINEL_VERSION + "\n"; }

bool AsksForUnattendedRun(const std::vector<std::string>& parameters) {
  // As the parameters act: the last one of each kind counts.
  std::string source;
  std::string code_file;
  std::string documentation_file;
  std::string data_file;
  for (const auto& word : parameters) {
    const Parameter parameter = SplitParameter(word);
    const std::string& name = parameter.name;
    if (name == "DBPATH" || name == "DATABASEPATH" || name == "ALIAS" || name == "ALIASNAME") source = parameter.value;
    if (name == "PROCFILE" || name == "PROCEDUREFILE") code_file = parameter.value;
    if (name == "DOCFILE" || name == "DOCUMENTATIONFILE") documentation_file = parameter.value;
    if (name == "DATAFILE" || name == "DATA") data_file = parameter.value;
  }
  return !source.empty() && !(code_file.empty() && documentation_file.empty() && data_file.empty());
}

}  // namespace orvinel::shell
