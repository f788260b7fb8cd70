#pragma once

#include <QWidget>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "report/relationship_diagram.h"

class QLabel;
class QScrollArea;
class QSvgRenderer;
class QToolButton;

namespace orvinel::app {

// The relationship diagram drawn from its SVG. It opens fitted to the view; the buttons and the
// wheel zoom, a drag pans. A click on a table's box reports that table (with Ctrl: to be added to
// the selection); the selected tables are drawn highlighted.
class DiagramView final : public QWidget {
  Q_OBJECT
 public:
  explicit DiagramView(QWidget* parent = nullptr);
  ~DiagramView() override;

  // Shows the diagram of the tables (names by table number) and, below it, the note (the tables
  // without links). An empty diagram shows the note alone.
  void Show(const report::RelationshipDiagram& diagram, std::vector<std::string> table_names, const QString& note);
  // No diagram: the line that says where one comes from.
  void Clear();

  double Scale() const { return m_scale; }
  void SetScale(double scale);
  // The scale at which the whole diagram fits the visible area, larger or smaller. The diagram
  // stays fitted as the view changes size, until it is zoomed.
  void FitToWindow();
  // The tables drawn highlighted.
  void SetSelection(std::set<std::string> table_names);
  const std::set<std::string>& Selection() const { return m_selection; }
  // Where a table's box is drawn now, in the canvas's coordinates; empty when it is not drawn.
  QRect TableRect(const std::string& table_name) const;
  QWidget* Canvas() const;

 signals:
  void tableClicked(const QString& table_name, bool add);

 private:
  class DrawingArea;
  friend class DrawingArea;
  void ClickedAt(QPointF point, bool add);
  // Zooms by `factor` keeping the canvas point under `anchor` (in viewport coordinates) in place.
  void ZoomAround(double factor, QPoint anchor);
  void ApplyScale(double scale);
  void UpdateCanvasSize();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  report::RelationshipDiagram m_diagram;
  std::vector<std::string> m_table_names;
  std::unique_ptr<QSvgRenderer> m_renderer;
  double m_scale = 1;
  bool m_fitted = false;
  std::set<std::string> m_selection;
  QToolButton* m_zoom_in = nullptr;
  QToolButton* m_zoom_out = nullptr;
  QToolButton* m_fit = nullptr;
  QScrollArea* m_scroll = nullptr;
  DrawingArea* m_canvas = nullptr;
  QLabel* m_note = nullptr;
};

}  // namespace orvinel::app
