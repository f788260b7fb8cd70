#include "engine/list_cursor.h"

namespace orvinel::engine {

ListCursor::~ListCursor() {
  // Reached with the cursor still open only while an error is passing; that error is the one
  // to report, so the status of this close is not checked.
  if (m_cursor != nullptr) DbiCloseCursor(m_cursor);
}

void ListCursor::Close() {
  if (m_cursor == nullptr) return;
  const DBIResult status = DbiCloseCursor(m_cursor);
  m_cursor = nullptr;
  Check(status);
}

}  // namespace orvinel::engine
