/*
 * Builds a single window by hand: a coloured bar on top, a centred column below it, and a round
 * button painted in code that floats over the layouts. The constructor makes the widgets and
 * connects a click to a counter and the label that shows it. Since the button belongs to no
 * layout, resizeEvent puts it back in its corner when the size changes.
 */
#include "window.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace baseline {

namespace {

// The shades that keep white text at 4.5:1 and every edge at 3:1, as ours.
constexpr QRgb blue = 0x1976d2;         // top bar and button
constexpr QRgb hoverBlue = 0x1565c0;    // button under the pointer
constexpr QRgb pressedBlue = 0x0d47a1;  // button held down, and its focus ring
constexpr QRgb ink = 0x1c1b1f;          // body text

// The round "+" button that floats over the page's bottom-right corner.
class RoundButton final : public QAbstractButton {
 public:
  explicit RoundButton(QWidget* parent) : QAbstractButton(parent) {
    setFixedSize(56, 56);
    // Clicks don't move focus here, so the ring in paintEvent appears for keyboard users and a
    // caret in the field stays put.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Increment"));
    setAccessibleName(QStringLiteral("Increment"));
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // In the 56 by 56 widget this is a 50 by 50 disc from (3, 2) to (53, 52). The wider bottom
    // margin holds the shadows: the larger one reaches down to 55.5, just inside the edge.
    const QRectF disc = QRectF(rect()).adjusted(3, 2, -3, -4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 28));
    painter.drawEllipse(disc.translated(0, 2.5).adjusted(-1, -1, 1, 1));
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawEllipse(disc.translated(0, 1.5));
    const QColor fill(isDown() ? pressedBlue : underMouse() ? hoverBlue : blue);
    painter.setBrush(fill);
    painter.drawEllipse(disc);
    if (hasFocus()) {
      painter.setBrush(Qt::NoBrush);
      painter.setPen(QPen(QColor(pressedBlue), 2));
      // The 2-pixel stroke is centred 1.5 outside the disc, so it leaves a half-pixel gap.
      painter.drawEllipse(disc.adjusted(-1.5, -1.5, 1.5, 1.5));
    }
    const QPointF centre = disc.center();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(centre.x() - 7, centre.y() - 1, 14, 2));
    painter.drawRect(QRectF(centre.x() - 1, centre.y() - 7, 2, 14));
  }

  void enterEvent(QEnterEvent* event) override {
    QAbstractButton::enterEvent(event);
    // paintEvent reads underMouse() for the fill, so crossing the edge has to ask for a repaint.
    update();
  }
  void leaveEvent(QEvent* event) override {
    QAbstractButton::leaveEvent(event);
    update();
  }
};

}  // namespace

Window::Window() {
  setWindowTitle(QStringLiteral("Corvale Demo"));
  QPalette colours = palette();
  colours.setColor(QPalette::Window, Qt::white);
  colours.setColor(QPalette::WindowText, QColor(ink));
  colours.setColor(QPalette::Base, Qt::white);
  colours.setColor(QPalette::Text, QColor(ink));
  colours.setColor(QPalette::Highlight, QColor(blue));
  colours.setColor(QPalette::HighlightedText, Qt::white);
  setPalette(colours);
  QFont bodyFont = font();
  bodyFont.setPixelSize(14);
  // Set before the title and count fonts, which start as copies of font() and change only what
  // differs.
  setFont(bodyFont);

  auto* topBar = new QWidget;
  topBar->setAutoFillBackground(true);
  topBar->setFixedHeight(56);
  QPalette barColours = topBar->palette();
  barColours.setColor(QPalette::Window, QColor(blue));
  barColours.setColor(QPalette::WindowText, Qt::white);
  topBar->setPalette(barColours);
  auto* title = new QLabel(QStringLiteral("Corvale Demo Home Page"));
  QFont titleFont = font();
  titleFont.setPixelSize(20);
  titleFont.setWeight(QFont::Medium);
  title->setFont(titleFont);
  auto* barLayout = new QHBoxLayout(topBar);
  barLayout->setContentsMargins(16, 0, 16, 0);
  barLayout->addWidget(title);

  auto* line = new QLabel(QStringLiteral("You have pushed the button this many times:"));
  _count = new QLabel(QStringLiteral("0"));
  QFont headline = font();
  headline.setPixelSize(28);
  _count->setFont(headline);
  auto* field = new QLineEdit;
  field->setPlaceholderText(QStringLiteral("Enter text"));
  field->setTextMargins(8, 6, 8, 6);
  field->setFixedWidth(320);

  auto* body = new QVBoxLayout;
  body->setContentsMargins(16, 16, 16, 16);
  body->setSpacing(12);
  body->addStretch(1);
  body->addWidget(line, 0, Qt::AlignHCenter);
  body->addWidget(_count, 0, Qt::AlignHCenter);
  body->addWidget(field, 0, Qt::AlignHCenter);
  body->addStretch(1);

  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);
  page->addWidget(topBar);
  // Until now the column's widgets had no parent; joining the window's layout makes the window own
  // them.
  page->addLayout(body, 1);

  // Made after the other children, so it stacks above them.
  _button = new RoundButton(this);
  connect(_button, &QAbstractButton::clicked, this, [this] {
    ++_presses;
    _count->setText(QString::number(_presses));
  });

  // No caret blinks until the user clicks into the field.
  setFocusPolicy(Qt::NoFocus);
  setFocus();
  resize(480, 640);
}

void Window::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // At 480 by 640 the 56-pixel button lands at (408, 568), 16 pixels from both edges.
  _button->move(width() - _button->width() - 16, height() - _button->height() - 16);
}

}  // namespace baseline
