#pragma once

#include "engine/dbi.h"

namespace orvinel::engine {

// A list cursor over a table's constraints or checks, closed when it goes out of scope, so an
// engine error on the way never leaves it open.
class ListCursor {
 public:
  ListCursor() = default;
  ~ListCursor();
  ListCursor(const ListCursor&) = delete;
  ListCursor& operator=(const ListCursor&) = delete;

  // For the call that opens the list.
  hDBICur& Handle() { return m_cursor; }
  // Closes the list now; a failed close raises the engine error.
  void Close();

 private:
  hDBICur m_cursor = nullptr;
};

// Every record of an open list from its start, each handed to `visit` (RINTDesc for a constraint
// list, VCHKDesc for a check list); an engine error on the way is raised.
template <typename Record, typename Visit>
void ForEachListRecord(ListCursor& list, Visit visit) {
  Check(DbiSetToBegin(list.Handle()));
  Record record;
  while (true) {
    const DBIResult status = DbiGetNextRecord(list.Handle(), dbiNOLOCK, &record, nullptr);
    if (status == DBIERR_EOF) return;
    Check(status);
    visit(record);
  }
}

}  // namespace orvinel::engine
