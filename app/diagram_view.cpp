#include "app/diagram_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QSvgRenderer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace orvinel::app {
namespace {

constexpr double kZoomStep = 1.25;
constexpr double kSmallestScale = 0.05;
constexpr double kLargestScale = 8;

}  // namespace

class DiagramView::DrawingArea final : public QWidget {
 public:
  explicit DrawingArea(DiagramView& view) : QWidget(nullptr), m_view(view) { setObjectName("Diagram_canvas"); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (m_view.m_renderer && m_view.m_renderer->isValid()) m_view.m_renderer->render(&painter, QRectF(rect()));
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) m_view.ClickedAt(event->position());
  }

 private:
  DiagramView& m_view;
};

DiagramView::DiagramView(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* buttons = new QHBoxLayout;
  const auto make_button = [&](const char* name, const QString& text, const QString& tip) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(tip);
    buttons->addWidget(button);
    return button;
  };
  m_zoom_in = make_button("DiagramZoomIn_sb", "+", "Zoom in");
  m_zoom_out = make_button("DiagramZoomOut_sb", "\u2212", "Zoom out");
  m_fit = make_button("DiagramFit_sb", "Fit", "Fit to window");
  buttons->addStretch();
  layout->addLayout(buttons);
  m_scroll = new QScrollArea(this);
  m_scroll->setObjectName("Diagram_scroll");
  m_scroll->setBackgroundRole(QPalette::Base);
  m_canvas = new DrawingArea(*this);
  m_scroll->setWidget(m_canvas);
  layout->addWidget(m_scroll, 1);
  m_note = new QLabel(this);
  m_note->setObjectName("DiagramNote_l");
  m_note->setWordWrap(true);
  m_note->setTextFormat(Qt::PlainText);
  layout->addWidget(m_note);

  connect(m_zoom_in, &QToolButton::clicked, this, [this] { SetScale(m_scale * kZoomStep); });
  connect(m_zoom_out, &QToolButton::clicked, this, [this] { SetScale(m_scale / kZoomStep); });
  connect(m_fit, &QToolButton::clicked, this, &DiagramView::FitToWindow);
  Clear();
}

void DiagramView::Clear() { Show({}, {}, "Process List draws the links between the tables here."); }

DiagramView::~DiagramView() = default;

QWidget* DiagramView::Canvas() const { return m_canvas; }

void DiagramView::Show(const report::RelationshipDiagram& diagram, std::vector<std::string> table_names,
                       const QString& note) {
  m_diagram = diagram;
  m_table_names = std::move(table_names);
  m_renderer.reset();
  if (!m_diagram.svg.empty()) {
    m_renderer = std::make_unique<QSvgRenderer>(QByteArray::fromStdString(m_diagram.svg));
  }
  const bool drawn = m_renderer && m_renderer->isValid();
  m_scroll->setVisible(drawn);
  for (auto* button : {m_zoom_in, m_zoom_out, m_fit}) button->setEnabled(drawn);
  m_note->setText(note);
  m_note->setVisible(!note.isEmpty());
  m_scale = 1;
  UpdateCanvasSize();
}

void DiagramView::SetScale(double scale) {
  m_scale = std::clamp(scale, kSmallestScale, kLargestScale);
  UpdateCanvasSize();
}

void DiagramView::FitToWindow() {
  if (!m_renderer) return;
  const QSizeF size = m_renderer->viewBoxF().size();
  const QSize room = m_scroll->viewport()->size();
  if (size.isEmpty() || room.isEmpty()) return;
  SetScale(std::min({1.0, room.width() / size.width(), room.height() / size.height()}));
}

void DiagramView::UpdateCanvasSize() {
  const QSizeF size = m_renderer ? m_renderer->viewBoxF().size() * m_scale : QSizeF();
  m_canvas->resize(size.toSize());
  m_canvas->update();
}

QRect DiagramView::TableRect(const std::string& table_name) const {
  if (!m_renderer) return {};
  const QPointF origin = m_renderer->viewBoxF().topLeft();
  for (const auto& node : m_diagram.nodes) {
    if (node.table >= m_table_names.size() || m_table_names[node.table] != table_name) continue;
    return QRectF((node.left - origin.x()) * m_scale, (node.top - origin.y()) * m_scale, node.width * m_scale,
                  node.height * m_scale)
        .toRect();
  }
  return {};
}

void DiagramView::ClickedAt(QPointF point) {
  if (!m_renderer) return;
  const QPointF origin = m_renderer->viewBoxF().topLeft();
  const report::DiagramNode* node = m_diagram.NodeAt(point.x() / m_scale + origin.x(), point.y() / m_scale + origin.y());
  if (node == nullptr || node->table >= m_table_names.size()) return;
  emit tableClicked(QString::fromStdString(m_table_names[node->table]));
}

}  // namespace orvinel::app
