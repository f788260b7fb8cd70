#pragma once

#include "common/line_list.h"
#include "common/line_sink.h"
#include "report/documented_database.h"

namespace orvinel::report {

// The documentation in Markdown with the common table extension: title with source and stamp,
// contents, a Mermaid entity-relationship diagram of the linked tables, then per table its
// fields (with checks), indexes, links and dependents as pipe tables. Every name and value passes
// through MarkdownText, so none can break a table or bring in markup.
void GenerateMarkdownDocumentation(const DocumentedDatabase& database, LineSink& sink);
void GenerateMarkdownDocumentation(const DocumentedDatabase& database, LineList& lines);

}  // namespace orvinel::report
