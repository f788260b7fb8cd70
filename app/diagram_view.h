#pragma once

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "report/relationship_diagram.h"

class QLabel;
class QScrollArea;
class QSvgRenderer;
class QToolButton;

namespace orvinel::app {

// The relationship diagram drawn from its SVG, with zoom and fit-to-window; a click on a table's
// box reports that table.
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
  // The scale at which the whole diagram fits the visible area (never above 1).
  void FitToWindow();
  // Where a table's box is drawn now, in the canvas's coordinates; empty when it is not drawn.
  QRect TableRect(const std::string& table_name) const;
  QWidget* Canvas() const;

 signals:
  void tableClicked(const QString& table_name);

 private:
  class DrawingArea;
  friend class DrawingArea;
  void ClickedAt(QPointF point);
  void UpdateCanvasSize();

  report::RelationshipDiagram m_diagram;
  std::vector<std::string> m_table_names;
  std::unique_ptr<QSvgRenderer> m_renderer;
  double m_scale = 1;
  QToolButton* m_zoom_in = nullptr;
  QToolButton* m_zoom_out = nullptr;
  QToolButton* m_fit = nullptr;
  QScrollArea* m_scroll = nullptr;
  DrawingArea* m_canvas = nullptr;
  QLabel* m_note = nullptr;
};

}  // namespace orvinel::app
