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
         "Reads the structure of Paradox (.db), dBASE/FoxPro (.dbf) and ASCII text tables (.txt with a\n"
         ".sch schema), of Visual FoxPro database containers (.dbc) and of Access databases (.mdb,\n"
         ".accdb), and writes an Object Pascal unit or an SQL\n"
         "script that creates the tables again, a data script that loads their rows into the SQL server,\n"
         "and a documentation of the tables as text, Markdown or HTML. It never changes the source.\n"
         "Without an output file the window opens; with a source and an output file the run is\n"
         "unattended: no window, messages on standard error.\n"
         "\n"
         "Parameters (names in any letter case, each with its synonym; one trailing \",\" is dropped):\n"
         "  DBPATH=DIR, DATABASEPATH=DIR\n"
         "      the directory of the tables (end it with \"/\"), an Access database file\n"
         "      (DBPATH=FILE.mdb or DBPATH=FILE.accdb), or a Visual FoxPro database container\n"
         "      (DBPATH=FILE.dbc)\n"
         "  ALIAS=NAME, ALIASNAME=NAME\n"
         "      an alias of the alias file instead of a directory\n"
         "  PROCFILE=FILE, PROCEDUREFILE=FILE\n"
         "      write the code to FILE: the unit, or the SQL script when TARGET names a server\n"
         "  DOCFILE=FILE, DOCUMENTATIONFILE=FILE\n"
         "      write the documentation to FILE\n"
         "  DOCFORMAT=FORMAT\n"
         "      TEXT (the default), MARKDOWN or HTML; without it .md and .html/.htm files get\n"
         "      Markdown and HTML\n"
         "  PROCNAME=NAME, PROCEDURENAME=NAME\n"
         "      the unit name of the generated code\n"
         "  TARGET=SERVER, TARGETTYPE=SERVER\n"
         "      PARADOX (the default) or a server of SQL Maps.txt\n"
         "  DATAFILE=FILE, DATA=FILE\n"
         "      write the rows of every table to FILE as a data script for the SQL server of TARGET,\n"
         "      to run after the table script\n"
         "  CODEPAGE=PAGE\n"
         "      the code page of every table's text where the headers name none or the wrong one:\n"
         "      850, 1252, 65001 (UTF-8) or a language driver name such as DB437US0\n"
         "  BADVALUES=POLICY\n"
         "      a value the server cannot hold or nobody can read: SKIP sets its row aside, NULL writes\n"
         "      NULL, STOP writes nothing (default: the server section's DataInvalid, else SKIP)\n"
         "  REJECTFILE=FILE\n"
         "      the rows and values set aside (default: beside the data script, FILE.rejects.tsv for\n"
         "      FILE.sql)\n"
         "  SUMMARYFILE=FILE\n"
         "      the data script's summary per table, as JSON\n"
         "  SETTINGS=FILE\n"
         "      migration settings every output follows: per table and field its name in the\n"
         "      target, whether it is left out, the field type it is treated as, per table its code\n"
         "      page, bad-value policy, deleted records and several tables loaded into one (see\n"
         "      orvinel(1)); an alias names one with its SETTINGS key\n"
         "  DROP=YES\n"
         "      the table script drops each table (the server section's DropTable) before it creates\n"
         "      it, so that the script can run again; NO (the default) leaves it out\n"
         "  VERIFYFILE=FILE\n"
         "      a script that makes the server of TARGET check the loaded rows against the data\n"
         "      script's figures, one line a table, OK or MISMATCH; needs DATAFILE\n"
         "\n"
         "Exit status:\n"
         "  0  the output files were written (warnings, such as a missing production index, go to\n"
         "     standard error); also after --help and --version\n"
         "  1  the run failed and no output file was replaced: an unknown alias, a source that cannot\n"
         "     be listed, no map file or no section for TARGET, a malformed line in that section, a\n"
         "     file that cannot be written; the message says which\n"
         "  2  the command line cannot be used, and nothing was read or written: a parameter that\n"
         "     names nothing, a DOCFORMAT other than TEXT, MARKDOWN or HTML, a BADVALUES other than\n"
         "     SKIP, NULL and STOP, a DROP other than YES and NO, a CODEPAGE that names no code page\n"
         "     this system can read, DATAFILE with the PARADOX target, VERIFYFILE without DATAFILE or\n"
         "     for a section without the verification phrases, an output file that is a file of the\n"
         "     source, a settings file that cannot be read or names what the source does not have\n"
         "     (the message names its line), or, without a display, no source or no output file\n"
         "  3  the outputs were written, and some tables, rows or values were left out or set aside:\n"
         "     a table that cannot be read or written for TARGET is left out with its reason, rows\n"
         "     and values set aside are in the reject file; standard error names them\n"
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
    const auto kind = ParameterNamed(parameter.name);
    if (kind == ParameterKind::source_path || kind == ParameterKind::alias) source = parameter.value;
    if (kind == ParameterKind::code_file) code_file = parameter.value;
    if (kind == ParameterKind::documentation_file) documentation_file = parameter.value;
    if (kind == ParameterKind::data_file) data_file = parameter.value;
  }
  return !source.empty() && !(code_file.empty() && documentation_file.empty() && data_file.empty());
}

}  // namespace orvinel::shell
