// How each control kind becomes a Qt widget. Properties are set only when they
// differ from the previous description; every setter call is counted so tests
// can hold a press to exactly one.

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>
#include <QValidator>
#include <QWidget>
#include <cstdio>
#include <memory>
#include <typeindex>
#include <unordered_map>

#include "ui/controls.h"
#include "ui/probe.h"
#include "ui/qt/realiser.h"

namespace ui::qt {

namespace {

QString toQString(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QColor toQColor(Colour colour) {
  return {colour.red(), colour.green(), colour.blue()};
}

// Qt presents a plain widget as a filler even when it is a window; screen readers
// announce a window by its frame role and title. Consulted before Qt's own
// factory, and only for widgets of no more specific class.
QAccessibleInterface* accessibleWindow(const QString& className, QObject* object) {
  if (className != QLatin1String("QWidget") || !object->isWidgetType()) {
    return nullptr;
  }
  auto* widget = static_cast<QWidget*>(object);
  return widget->isWindow() ? new QAccessibleWidget(widget, QAccessible::Window) : nullptr;
}

// Calls `set` with the new value of `field` when there is no previous
// description or the field differs from it, and counts the setter.
template <class Kind, class Field, class Setter>
void whenChanged(const Kind* previous, const Kind& next, Field Kind::*field, Setter&& set) {
  if (previous == nullptr || !(previous->*field == next.*field)) {
    set(next.*field);
    ++probe().propertiesSet;
  }
}

QFont fontFor(QFont font, const TextStyle& style) {
  font.setPixelSize(style.pixelSize);
  font.setWeight(static_cast<QFont::Weight>(style.weight));
  return font;
}

// The typed skeleton that every realiser shares: creation applies the whole
// description, an update only what changed.
template <class Kind, class WidgetType>
class Realiser : public ControlRealiser {
 public:
  [[nodiscard]] QWidget* create(const ControlHandle& handle,
                                const BuildContext& context) const final {
    WidgetType* widget = make(handle);
    apply(*widget, nullptr, *handle.description().as<Kind>(), context);
    return widget;
  }

  void update(QWidget* widget, const Description* previous, const Description& next,
              const BuildContext& context) const final {
    apply(static_cast<WidgetType&>(*widget), previous == nullptr ? nullptr : previous->as<Kind>(),
          *next.as<Kind>(), context);
  }

 protected:
  [[nodiscard]] virtual WidgetType* make(const ControlHandle& handle) const = 0;
  virtual void apply(WidgetType& widget, const Kind* previous, const Kind& next,
                     const BuildContext& context) const = 0;
};

// ---------------------------------------------------------------- widgets ----

// A box with one child in a layout; the slot's widget replaces the old one.
class SingleChildBox : public QWidget {
 public:
  explicit SingleChildBox(Qt::Alignment alignment, QMargins margins = {})
      : _layout(new QVBoxLayout(this)), _alignment(alignment) {
    _layout->setContentsMargins(margins);
    _layout->setSpacing(0);
  }

  void setChild(QWidget* child) {
    if (child != nullptr) {
      _layout->addWidget(child, 1, _alignment);
    }
  }

 private:
  QVBoxLayout* _layout;
  Qt::Alignment _alignment;
};

class PageWidget final : public QWidget {
 public:
  PageWidget() : _layout(new QVBoxLayout(this)) {
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
  }

  void setTopBar(QWidget* bar) {
    if (bar != nullptr) {
      _layout->insertWidget(0, bar);
    }
  }

  void setBody(QWidget* body) {
    if (body != nullptr) {
      _layout->insertWidget(_layout->count(), body, 1);
    }
  }

  // Floats over the body: a child of the page outside the layout, kept in the
  // bottom-right corner and above its siblings.
  void setActionButton(QWidget* button) {
    _actionButton = button;
    if (button != nullptr) {
      button->setParent(this);
      placeActionButton();
      button->raise();
      button->show();
    }
  }

  [[nodiscard]] QSize minimumSizeHint() const override {
    QSize size = QWidget::minimumSizeHint();
    if (_actionButton) {
      // Room for the button below the body's content, so it never covers the field.
      // The body centres its content, so only half of what is added ends up below it.
      size.rheight() += 2 * (_actionButton->height() + 2 * margin);
    }
    return size;
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    placeActionButton();
  }

 private:
  static constexpr int margin = 16;

  void placeActionButton() {
    if (_actionButton) {
      const QSize size = _actionButton->sizeHint();
      _actionButton->setGeometry(width() - size.width() - margin, height() - size.height() - margin,
                                 size.width(), size.height());
    }
  }

  QVBoxLayout* _layout;
  QPointer<QWidget> _actionButton;
};

class TopBarWidget final : public QWidget {
 public:
  TopBarWidget() : _layout(new QHBoxLayout(this)) {
    _layout->setContentsMargins(16, 0, 16, 0);
    setAutoFillBackground(true);
    setFixedHeight(56);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  }

  void setTitle(QWidget* title) {
    if (title != nullptr) {
      _layout->addWidget(title, 1, Qt::AlignLeft | Qt::AlignVCenter);
    }
  }

 private:
  QHBoxLayout* _layout;
};

class ColumnWidget final : public QWidget {
 public:
  ColumnWidget() : _layout(new QVBoxLayout(this)) {
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(12);
    _layout->addStretch(1);
    _layout->addStretch(1);
  }

  // Slot n sits after the leading stretch, at layout index n + 1.
  void place(std::size_t slot, QWidget* child) {
    if (child != nullptr) {
      _layout->insertWidget(static_cast<int>(slot) + 1, child, 0, Qt::AlignHCenter);
    }
  }

 private:
  QVBoxLayout* _layout;
};

// The field holds at most maxLength() UTF-16 units and cuts what goes past it
// without regard for characters: a paste that reaches the limit in the middle of
// an emoji would leave half of it, a code unit that is no text at all, and that
// no copy or save could carry. This drops such a half, and changes nothing else.
class WholeCharacters final : public QValidator {
 public:
  using QValidator::QValidator;

  State validate(QString& text, int& position) const override {
    for (qsizetype i = 0; i < text.size(); ++i) {
      const bool paired =
          text[i].isHighSurrogate()
              ? i + 1 < text.size() && text[i + 1].isLowSurrogate()
              : !text[i].isLowSurrogate() || (i > 0 && text[i - 1].isHighSurrogate());
      if (!paired) {
        text.remove(i, 1);
        if (position > i) {
          --position;
        }
        --i;
      }
    }
    return Acceptable;
  }
};

class EntryFieldWidget final : public QLineEdit {
 public:
  EntryFieldWidget() {
    setTextMargins(8, 6, 8, 6);
    setMinimumWidth(160);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setValidator(new WholeCharacters(this));
  }

  [[nodiscard]] QSize sizeHint() const override { return {320, QLineEdit::sizeHint().height()}; }
};

class IconWidget final : public QWidget {
 public:
  IconWidget() {
    setFixedSize(24, 24);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
  }

  void setGlyph(IconGlyph glyph) {
    _glyph = glyph;
    update();
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path(_glyph), palette().color(QPalette::WindowText));
  }

 private:
  // Glyphs on a 24-unit grid, scaled by Qt with the device pixel ratio.
  static QPainterPath path(IconGlyph glyph) {
    QPainterPath shape;
    switch (glyph) {
      case IconGlyph::add:
        shape.addRect(QRectF(5, 11, 14, 2));
        shape.addRect(QRectF(11, 5, 2, 14));
        shape.setFillRule(Qt::WindingFill);
        break;
    }
    return shape;
  }

  IconGlyph _glyph = IconGlyph::add;
};

class ActionButtonWidget final : public QAbstractButton {
 public:
  explicit ActionButtonWidget(const ControlHandle& handle) : _handle(&handle) {
    // Reached with Tab, but a click leaves the keyboard focus where it was: whoever
    // is typing in the field keeps typing after pressing the button.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _iconSlot = layout;
    QObject::connect(this, &QAbstractButton::clicked, this, [this] { press(); });
  }

  [[nodiscard]] QSize sizeHint() const override { return {56, 56}; }

  void setIcon(QWidget* icon) {
    if (icon != nullptr) {
      _iconSlot->addWidget(icon, 0, Qt::AlignCenter);
    }
  }

  void setColours(Colour fill, Colour pressed, Colour content) {
    _fill = toQColor(fill);
    _pressedFill = toQColor(pressed);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, toQColor(content));
    setPalette(colours);
    update();
  }

  void release() { _handle = nullptr; }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disc = QRectF(rect()).adjusted(3, 2, -3, -4);
    // A soft two-step shadow below the disc: depth without a blur pass.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 28));
    painter.drawEllipse(disc.translated(0, 2.5).adjusted(-1, -1, 1, 1));
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawEllipse(disc.translated(0, 1.5));
    QColor fill = isDown() ? _pressedFill : _fill;
    if (underMouse() && !isDown()) {
      fill = fill.lighter(108);
    }
    painter.setBrush(fill);
    painter.drawEllipse(disc);
    if (hasFocus()) {
      // A visible keyboard-focus ring outside the disc.
      painter.setBrush(Qt::NoBrush);
      painter.setPen(QPen(_pressedFill, 2));
      painter.drawEllipse(disc.adjusted(-1.5, -1.5, 1.5, 1.5));
    }
  }

  // Space presses on release, as every button does; Enter and Return press at
  // once, as users of a page's main action expect.
  void keyPressEvent(QKeyEvent* event) override {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !event->isAutoRepeat()) {
      click();
      event->accept();
      return;
    }
    QAbstractButton::keyPressEvent(event);
  }

  void enterEvent(QEnterEvent* event) override {
    QAbstractButton::enterEvent(event);
    update();
  }
  void leaveEvent(QEvent* event) override {
    QAbstractButton::leaveEvent(event);
    update();
  }

 private:
  // The handler of the latest rebuild, looked up at the moment of the press.
  void press() {
    if (_handle == nullptr) {
      return;
    }
    if (const auto* button = _handle->description().as<ActionButton>(); button && button->onPress) {
      button->onPress();
    }
  }

  const ControlHandle* _handle;
  QVBoxLayout* _iconSlot;
  QColor _fill;
  QColor _pressedFill;
};

// -------------------------------------------------------------- realisers ----

class ApplicationShellRealiser final : public Realiser<ApplicationShell, SingleChildBox> {
 public:
  [[nodiscard]] std::vector<const Description*> children(const Description& d) const override {
    return {&d.as<ApplicationShell>()->home};
  }
  void place(QWidget* self, std::size_t /*slot*/, QWidget* child) const override {
    static_cast<SingleChildBox*>(self)->setChild(child);
  }
  [[nodiscard]] const Theme* themeForChildren(const Description& d) const override {
    return &d.as<ApplicationShell>()->theme;
  }

 protected:
  [[nodiscard]] SingleChildBox* make(const ControlHandle& /*handle*/) const override {
    static const bool windowRoleInstalled = [] {
      QAccessible::installFactory(accessibleWindow);
      return true;
    }();
    (void)windowRoleInstalled;
    auto* window = new SingleChildBox({});
    window->resize(480, 640);
    // The window itself holds the focus at start, so that Qt does not hand it to
    // the first field: no caret blinks until the user asks for one.
    window->setFocusPolicy(Qt::NoFocus);
    window->setFocus();
    return window;
  }

  void apply(SingleChildBox& window, const ApplicationShell* previous, const ApplicationShell& next,
             const BuildContext& /*context*/) const override {
    whenChanged(previous, next, &ApplicationShell::title, [&](const std::string& title) {
      // Names the window and the application: task switchers, docks and screen
      // readers show the display name.
      QGuiApplication::setApplicationDisplayName(toQString(title));
      window.setWindowTitle(toQString(title));
    });
    whenChanged(previous, next, &ApplicationShell::theme, [&](const Theme& theme) {
      QPalette colours = window.palette();
      for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::Window, toQColor(theme.surface));
        colours.setColor(group, QPalette::WindowText, toQColor(theme.onSurface));
        colours.setColor(group, QPalette::Base, toQColor(theme.surface));
        colours.setColor(group, QPalette::Text, toQColor(theme.onSurface));
        colours.setColor(group, QPalette::Highlight, toQColor(theme.primary));
        colours.setColor(group, QPalette::HighlightedText, toQColor(theme.onPrimary));
      }
      window.setPalette(colours);
      window.setFont(fontFor(window.font(), theme.text.body));
    });
    whenChanged(previous, next, &ApplicationShell::supportedLocales,
                [&](const std::vector<Locale>& locales) {
                  const QLocale locale = resolve(locales);
                  // The whole application runs in the resolved locale: number
                  // formats, the text direction and the field's context menu.
                  QLocale::setDefault(locale);
                  window.setLocale(locale);
                  QGuiApplication::setLayoutDirection(locale.textDirection());
                  window.setLayoutDirection(locale.textDirection());
                });
  }

 private:
  // The supported locale that best matches the system's: same language and
  // country, else same language, else the first one supported.
  static QLocale resolve(const std::vector<Locale>& supported) {
    if (supported.empty()) {
      return QLocale::c();
    }
    const QLocale system = QLocale::system();
    const Locale* sameLanguage = nullptr;
    for (const Locale& candidate : supported) {
      const QLocale locale(toQString(candidate.language + '_' + candidate.country));
      if (locale.language() == system.language()) {
        if (locale.territory() == system.territory()) {
          return locale;
        }
        if (sameLanguage == nullptr) {
          sameLanguage = &candidate;
        }
      }
    }
    const Locale& chosen = sameLanguage != nullptr ? *sameLanguage : supported.front();
    return QLocale(toQString(chosen.language + '_' + chosen.country));
  }
};

class PageLayoutRealiser final : public Realiser<PageLayout, PageWidget> {
 public:
  [[nodiscard]] std::vector<const Description*> children(const Description& d) const override {
    const auto& page = *d.as<PageLayout>();
    return {&page.topBar, &page.body, page.actionButton ? &*page.actionButton : nullptr};
  }
  void place(QWidget* self, std::size_t slot, QWidget* child) const override {
    auto& page = static_cast<PageWidget&>(*self);
    switch (slot) {
      case 0:
        page.setTopBar(child);
        break;
      case 1:
        page.setBody(child);
        break;
      default:
        page.setActionButton(child);
        break;
    }
  }

 protected:
  [[nodiscard]] PageWidget* make(const ControlHandle& /*handle*/) const override {
    return new PageWidget;
  }
  void apply(PageWidget& /*page*/, const PageLayout* /*previous*/, const PageLayout& /*next*/,
             const BuildContext& /*context*/) const override {}
};

class TopBarRealiser final : public Realiser<TopBar, TopBarWidget> {
 public:
  [[nodiscard]] std::vector<const Description*> children(const Description& d) const override {
    return {&d.as<TopBar>()->title};
  }
  void place(QWidget* self, std::size_t /*slot*/, QWidget* child) const override {
    static_cast<TopBarWidget*>(self)->setTitle(child);
  }

 protected:
  [[nodiscard]] TopBarWidget* make(const ControlHandle& /*handle*/) const override {
    return new TopBarWidget;
  }
  void apply(TopBarWidget& bar, const TopBar* previous, const TopBar& /*next*/,
             const BuildContext& context) const override {
    if (previous == nullptr) {
      const Theme& theme = context.theme();
      QPalette colours = bar.palette();
      colours.setColor(QPalette::Window, toQColor(theme.primary));
      colours.setColor(QPalette::WindowText, toQColor(theme.onPrimary));
      bar.setPalette(colours);
      // The top bar's own text style is the default for the title below it.
      bar.setFont(fontFor(bar.font(), theme.text.topBarTitle));
      ++probe().propertiesSet;
    }
  }
};

class TextLabelRealiser final : public Realiser<TextLabel, QLabel> {
 protected:
  [[nodiscard]] QLabel* make(const ControlHandle& /*handle*/) const override {
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);  // text is shown as it is, never as markup
    label->setAlignment(Qt::AlignCenter);
    return label;
  }
  void apply(QLabel& label, const TextLabel* previous, const TextLabel& next,
             const BuildContext& /*context*/) const override {
    whenChanged(previous, next, &TextLabel::text,
                [&](const std::string& text) { label.setText(toQString(text)); });
    whenChanged(previous, next, &TextLabel::style, [&](const std::optional<TextStyle>& style) {
      if (style) {
        label.setFont(fontFor(label.font(), *style));
        QPalette colours = label.palette();
        colours.setColor(QPalette::WindowText, toQColor(style->colour));
        label.setPalette(colours);
      } else {
        // Back to whatever is in force above.
        label.setFont(QFont());
        label.setPalette(QPalette());
        label.setAttribute(Qt::WA_SetFont, false);
        label.setAttribute(Qt::WA_SetPalette, false);
      }
    });
  }
};

class CentreRealiser final : public Realiser<Centre, SingleChildBox> {
 public:
  [[nodiscard]] std::vector<const Description*> children(const Description& d) const override {
    return {&d.as<Centre>()->child};
  }
  void place(QWidget* self, std::size_t /*slot*/, QWidget* child) const override {
    static_cast<SingleChildBox*>(self)->setChild(child);
  }

 protected:
  [[nodiscard]] SingleChildBox* make(const ControlHandle& /*handle*/) const override {
    return new SingleChildBox(Qt::AlignCenter, QMargins(16, 16, 16, 16));
  }
  void apply(SingleChildBox& /*box*/, const Centre* /*previous*/, const Centre& /*next*/,
             const BuildContext& /*context*/) const override {}
};

class ColumnRealiser final : public Realiser<Column, ColumnWidget> {
 public:
  [[nodiscard]] std::vector<const Description*> children(const Description& d) const override {
    std::vector<const Description*> places;
    for (const Description& child : d.as<Column>()->children) {
      places.push_back(&child);
    }
    return places;
  }
  void place(QWidget* self, std::size_t slot, QWidget* child) const override {
    static_cast<ColumnWidget*>(self)->place(slot, child);
  }

 protected:
  [[nodiscard]] ColumnWidget* make(const ControlHandle& /*handle*/) const override {
    return new ColumnWidget;
  }
  void apply(ColumnWidget& /*column*/, const Column* /*previous*/, const Column& /*next*/,
             const BuildContext& /*context*/) const override {}
};

class EntryFieldRealiser final : public Realiser<EntryField, EntryFieldWidget> {
 protected:
  [[nodiscard]] EntryFieldWidget* make(const ControlHandle& /*handle*/) const override {
    return new EntryFieldWidget;
  }
  void apply(EntryFieldWidget& field, const EntryField* previous, const EntryField& next,
             const BuildContext& /*context*/) const override {
    whenChanged(previous, next, &EntryField::decoration, [&](const EntryDecoration& decoration) {
      field.setPlaceholderText(toQString(decoration.hint));
      field.setFrame(decoration.border == FieldBorder::outlined);
    });
  }
};

class IconRealiser final : public Realiser<Icon, IconWidget> {
 protected:
  [[nodiscard]] IconWidget* make(const ControlHandle& /*handle*/) const override {
    return new IconWidget;
  }
  void apply(IconWidget& icon, const Icon* previous, const Icon& next,
             const BuildContext& /*context*/) const override {
    whenChanged(previous, next, &Icon::glyph, [&](IconGlyph glyph) { icon.setGlyph(glyph); });
  }
};

class ActionButtonRealiser final : public Realiser<ActionButton, ActionButtonWidget> {
 public:
  [[nodiscard]] std::vector<const Description*> children(const Description& d) const override {
    return {&d.as<ActionButton>()->icon};
  }
  void place(QWidget* self, std::size_t /*slot*/, QWidget* child) const override {
    static_cast<ActionButtonWidget*>(self)->setIcon(child);
  }
  void release(QWidget* widget) const override {
    static_cast<ActionButtonWidget*>(widget)->release();
  }

 protected:
  [[nodiscard]] ActionButtonWidget* make(const ControlHandle& handle) const override {
    return new ActionButtonWidget(handle);
  }
  void apply(ActionButtonWidget& button, const ActionButton* previous, const ActionButton& next,
             const BuildContext& context) const override {
    if (previous == nullptr) {
      const Theme& theme = context.theme();
      button.setColours(theme.primary, theme.primaryPressed, theme.onPrimary);
      ++probe().propertiesSet;
    }
    whenChanged(previous, next, &ActionButton::tooltip, [&](const std::string& tooltip) {
      button.setToolTip(toQString(tooltip));
      button.setAccessibleName(toQString(tooltip));
    });
    const bool enabled = static_cast<bool>(next.onPress);
    if (previous == nullptr || static_cast<bool>(previous->onPress) != enabled) {
      button.setEnabled(enabled);
      ++probe().propertiesSet;
    }
  }
};

}  // namespace

const ControlRealiser& realiserFor(std::type_index kind) {
  static const auto realisers = [] {
    std::unordered_map<std::type_index, std::unique_ptr<ControlRealiser>> all;
    all.emplace(typeid(ApplicationShell), std::make_unique<ApplicationShellRealiser>());
    all.emplace(typeid(PageLayout), std::make_unique<PageLayoutRealiser>());
    all.emplace(typeid(TopBar), std::make_unique<TopBarRealiser>());
    all.emplace(typeid(TextLabel), std::make_unique<TextLabelRealiser>());
    all.emplace(typeid(Centre), std::make_unique<CentreRealiser>());
    all.emplace(typeid(Column), std::make_unique<ColumnRealiser>());
    all.emplace(typeid(EntryField), std::make_unique<EntryFieldRealiser>());
    all.emplace(typeid(Icon), std::make_unique<IconRealiser>());
    all.emplace(typeid(ActionButton), std::make_unique<ActionButtonRealiser>());
    return all;
  }();
  const auto found = realisers.find(kind);
  if (found == realisers.end()) {
    qFatal("ui: no Qt realisation for the control kind %s", kind.name());
  }
  return *found->second;
}

}  // namespace ui::qt
