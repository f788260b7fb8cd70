#include "app/diagram_view.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace orvinel::app {
namespace {

constexpr double kZoomStep = 1.25;
constexpr double kSmallestScale = 0.05;
constexpr double kLargestScale = 8;

}  // namespace

class DiagramView::DrawingArea final : public QWidget {
 public:
  explicit DrawingArea(DiagramView& view) : QWidget(nullptr), m_view(view) {
    setObjectName("Diagram_canvas");
    setCursor(Qt::OpenHandCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!m_view.m_renderer || !m_view.m_renderer->isValid()) return;
    m_view.m_renderer->render(&painter, QRectF(rect()));
    QColor fill = palette().color(QPalette::Highlight);
    painter.setPen(QPen(fill, 3));
    fill.setAlpha(60);
    painter.setBrush(fill);
    for (const auto& name : m_view.m_selection) {
      const QRect box = m_view.TableRect(name);
      if (!box.isEmpty()) painter.drawRect(box.adjusted(-2, -2, 2, 2));
    }
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    m_press = event->globalPosition().toPoint();
    m_last = m_press;
    m_dragged = false;
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!(event->buttons() & Qt::LeftButton)) return;
    const QPoint now = event->globalPosition().toPoint();
    if (!m_dragged && (now - m_press).manhattanLength() < QApplication::startDragDistance()) return;
    if (!m_dragged) setCursor(Qt::ClosedHandCursor);
    m_dragged = true;
    QScrollBar* across = m_view.m_scroll->horizontalScrollBar();
    QScrollBar* down = m_view.m_scroll->verticalScrollBar();
    across->setValue(across->value() - (now - m_last).x());
    down->setValue(down->value() - (now - m_last).y());
    m_last = now;
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    setCursor(Qt::OpenHandCursor);
    // A drag pans; only a click selects.
    if (!m_dragged) m_view.ClickedAt(event->position(), event->modifiers().testFlag(Qt::ControlModifier));
    m_dragged = false;
  }
  void wheelEvent(QWheelEvent* event) override {
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0) return event->ignore();
    m_view.ZoomAround(std::pow(kZoomStep, steps),
                      m_view.m_scroll->viewport()->mapFromGlobal(event->globalPosition().toPoint()));
    event->accept();
  }

 private:
  DiagramView& m_view;
  QPoint m_press;
  QPoint m_last;
  bool m_dragged = false;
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
  m_scroll->viewport()->installEventFilter(this);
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
  m_table_names = std::move(table_names);
  m_renderer.reset();
  if (!diagram.svg.empty()) m_renderer = std::make_unique<QSvgRenderer>(QByteArray::fromStdString(diagram.svg));
  // The renderer keeps the picture; the boxes are kept for finding the table under a click.
  m_diagram = report::RelationshipDiagram{};
  m_diagram.nodes = diagram.nodes;
  const bool drawn = m_renderer && m_renderer->isValid();
  m_scroll->setVisible(drawn);
  for (auto* button : {m_zoom_in, m_zoom_out, m_fit}) button->setEnabled(drawn);
  m_note->setText(note);
  m_note->setVisible(!note.isEmpty());
  m_scale = 1;
  m_selection.clear();
  UpdateCanvasSize();
  m_fitted = false;
  if (drawn) FitToWindow();
}

void DiagramView::SetSelection(std::set<std::string> table_names) {
  m_selection = std::move(table_names);
  m_canvas->update();
}

// A view hidden behind another page has no size of its own yet: it fits when it gets one.
void DiagramView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (m_fitted) FitToWindow();
}

bool DiagramView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_scroll->viewport() && event->type() == QEvent::Resize && m_fitted) FitToWindow();
  return QWidget::eventFilter(watched, event);
}

void DiagramView::ZoomAround(double factor, QPoint anchor) {
  QScrollBar* across = m_scroll->horizontalScrollBar();
  QScrollBar* down = m_scroll->verticalScrollBar();
  const QPointF point = (QPointF(across->value(), down->value()) + anchor) / m_scale;
  SetScale(m_scale * factor);
  across->setValue(static_cast<int>(point.x() * m_scale - anchor.x()));
  down->setValue(static_cast<int>(point.y() * m_scale - anchor.y()));
}

void DiagramView::SetScale(double scale) {
  m_fitted = false;
  ApplyScale(scale);
}

void DiagramView::ApplyScale(double scale) {
  m_scale = std::clamp(scale, kSmallestScale, kLargestScale);
  UpdateCanvasSize();
}

void DiagramView::FitToWindow() {
  if (!m_renderer) return;
  const QSizeF size = m_renderer->viewBoxF().size();
  // The room without scroll bars: a fitted diagram needs none.
  const QSize room = m_scroll->maximumViewportSize();
  m_fitted = true;
  if (size.isEmpty() || room.isEmpty()) return;
  ApplyScale(std::min(room.width() / size.width(), room.height() / size.height()));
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

void DiagramView::ClickedAt(QPointF point, bool add) {
  if (!m_renderer) return;
  const QPointF origin = m_renderer->viewBoxF().topLeft();
  const report::DiagramNode* node = m_diagram.NodeAt(point.x() / m_scale + origin.x(), point.y() / m_scale + origin.y());
  if (node == nullptr || node->table >= m_table_names.size()) return;
  emit tableClicked(QString::fromStdString(m_table_names[node->table]), add);
}

}  // namespace orvinel::app
