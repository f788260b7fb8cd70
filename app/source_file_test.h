#pragma once

#include <QString>
#include <functional>

namespace orvinel::app {

// Which files the Select DB Path dialog lists: a table of some family (a text file only with the
// schema that makes it one), or a database held in one file. Each folder is listed once for the
// test made, so one test serves one showing of the dialog.
std::function<bool(const QString& file)> SourceFileTest();

}  // namespace orvinel::app
