#pragma once

// How a control kind becomes something Qt shows. A realiser is typed: it knows
// its kind and what it makes (a widget, a layout, or a painting that its parent
// draws) at compile time, and it names its slots. The element tree sees only the
// untyped `ControlRealiser` face that the typed template gives it.

#include <QColor>
#include <QFont>
#include <QLayout>
#include <QMetaObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>
#include <concepts>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "ui/build_context.h"
#include "ui/description.h"
#include "ui/probe.h"
#include "ui/qt/platform.h"
#include "ui/theme.h"

class QPainter;
class QRectF;

namespace ui::qt {

// Something its parent widget draws itself: no widget of its own, so nothing on
// the accessibility bus and nothing to lay out.
class Painting {
 public:
  Painting() = default;
  Painting(const Painting&) = delete;
  Painting& operator=(const Painting&) = delete;
  virtual ~Painting();

  virtual void paint(QPainter& painter, const QRectF& area, const QColor& colour) const = 0;
  [[nodiscard]] virtual QSize size() const = 0;

  // The widget that draws this; repainted when the painting changes.
  void drawnBy(QWidget* widget) { _drawnBy = widget; }

  // For a place that holds only widgets: a small widget of this painting's own
  // that draws it, made on first use and gone with the painting.
  [[nodiscard]] QWidget* standalone();
  // That widget, if it has been made.
  [[nodiscard]] QWidget* standaloneIfMade() const { return _standalone; }

 protected:
  void changed() const {
    if (_drawnBy) {
      _drawnBy->update();
    }
  }

 private:
  QPointer<QWidget> _drawnBy;
  QPointer<QWidget> _standalone;
};

// A realised control as its parent sees it: exactly one of the three, or none for
// an empty slot.
struct Part {
  QWidget* widget = nullptr;
  QLayout* layout = nullptr;
  Painting* painting = nullptr;

  [[nodiscard]] bool empty() const {
    return widget == nullptr && layout == nullptr && painting == nullptr;
  }
};

// What a place that holds only widgets puts there for `part`.
[[nodiscard]] inline QWidget* widgetOf(Part part) {
  return part.painting != nullptr ? part.painting->standalone() : part.widget;
}

// A control element as its realiser sees it: the description now in force (so a
// widget calls the handler of the latest rebuild, not the one it was made with)
// and the platform.
class ControlHandle {
 public:
  [[nodiscard]] virtual const Description& description() const = 0;
  [[nodiscard]] virtual Platform* platform() const = 0;

 protected:
  ~ControlHandle() = default;
};

// What a control element owns: the one thing its realiser made. Going, it takes
// that thing out of its parent at once; a widget is deleted from the event loop,
// since it may be in the middle of delivering one of its own events.
class Realisation {
 public:
  Realisation() = default;
  explicit Realisation(QWidget* widget) : _widget(widget) {}
  explicit Realisation(QLayout* layout) : _layout(layout) {}
  explicit Realisation(std::unique_ptr<Painting> painting) : _painting(std::move(painting)) {}
  Realisation(const Realisation&) = delete;
  Realisation& operator=(const Realisation&) = delete;
  Realisation(Realisation&& other) noexcept = default;
  Realisation& operator=(Realisation&& other) noexcept = default;
  ~Realisation();

  [[nodiscard]] Part part() const { return {_widget, _layout, _painting.get()}; }

 private:
  QPointer<QWidget> _widget;
  QPointer<QLayout> _layout;
  std::unique_ptr<Painting> _painting;
};

// The untyped face of a realiser, for the element tree. One stateless instance per
// kind (see registry.cpp).
class ControlRealiser {
 public:
  ControlRealiser() = default;
  ControlRealiser(const ControlRealiser&) = delete;
  ControlRealiser& operator=(const ControlRealiser&) = delete;
  virtual ~ControlRealiser() = default;

  // A new realisation with every property of the description set; `connections`
  // gets whatever ties the new widget back to the handle, for the element to cut.
  [[nodiscard]] virtual Realisation create(
      const ControlHandle& handle, const BuildContext& context,
      std::vector<QMetaObject::Connection>& connections) const = 0;
  // Sets the properties that differ between `previous` and `next`; all of them
  // when `previous` is null (the context has changed).
  virtual void update(const Realisation& self, const Description* previous, const Description& next,
                      const BuildContext& context) const = 0;
  // The child descriptions, one per place; null for an empty place.
  [[nodiscard]] virtual std::vector<const Description*> children(const Description& d) const = 0;
  // Puts `child` (possibly empty) into `place` of `self`. The previous occupant has
  // already been taken out.
  virtual void place(const Realisation& self, std::size_t place, Part child) const = 0;
  // The context for the children: a shell puts its theme in force below it.
  [[nodiscard]] virtual BuildContext contextBelow(const Description& /*d*/,
                                                  const BuildContext& context) const {
    return context;
  }
};

// ------------------------------------------------------------- helpers ----

inline QString toQString(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline QColor toQColor(Colour colour) {
  return {colour.red(), colour.green(), colour.blue()};
}

inline QFont fontFor(QFont font, const TextStyle& style) {
  font.setPixelSize(style.pixelSize);
  font.setWeight(static_cast<QFont::Weight>(style.weight));
  return font;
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

// ------------------------------------------------------- named slots ----

// One named slot of a control: a member of its kind that holds a description
// (always there), an optional one, or a list (which must come last: its places
// follow one another), and the member function of what the realiser made that
// puts a child there.
template <class Kind, class Member, class Made, class Put>
struct Slot {
  Member Kind::*member;
  Put Made::*put;
};

template <class Kind, class Member, class Made, class Put>
constexpr Slot<Kind, Member, Made, Put> slot(Member Kind::*member, Put Made::*put) {
  return {member, put};
}

namespace detail {

template <class T>
struct IsList : std::false_type {};
template <class T>
struct IsList<std::vector<T>> : std::true_type {};

template <class Kind, class Member, class Made, class Put>
void collect(const Kind& kind, const Slot<Kind, Member, Made, Put>& s,
             std::vector<const Description*>& out) {
  const Member& value = kind.*(s.member);
  if constexpr (std::same_as<Member, Description>) {
    out.push_back(&value);
  } else if constexpr (std::same_as<Member, std::optional<Description>>) {
    out.push_back(value ? &*value : nullptr);
  } else {
    static_assert(IsList<Member>::value, "a slot holds a description, an optional or a list");
    for (const Description& child : value) {
      out.push_back(&child);
    }
  }
}

// Calls the slot's setter when `place` falls in it; `first` is the slot's first place.
template <class Kind, class Member, class Made, class Put>
bool put(Made& made, const Slot<Kind, Member, Made, Put>& s, std::size_t& first, std::size_t place,
         Part child) {
  if constexpr (IsList<Member>::value) {
    (made.*(s.put))(place - first, child);
    return true;
  } else {
    if (place == first) {
      (made.*(s.put))(child);
      return true;
    }
    ++first;
    return false;
  }
}

}  // namespace detail

// The typed skeleton that every realiser shares, given the realiser itself
// (`Self`), its kind and what it makes: a QWidget, a QLayout or a Painting
// subclass. `Self` gives, where it has something to say,
//   std::unique_ptr<Made> make(const ControlHandle&, std::vector<QMetaObject::Connection>&) const;
//       the new thing, without a parent, and any connection back to the handle
//       (without it: a default-made `Made`);
//   void apply(Made&, const Kind* previous, const Kind& next, const BuildContext&) const;
//       sets what changed, and all of it when `previous` is null (without it: the
//       kind has nothing to set); one by the name with another signature fails to
//       compile rather than being passed over;
// and, if the kind has children,
//   static constexpr auto places = std::tuple{slot(&Kind::member, &Made::setter), ...};
template <class Self, class KindType, class Made>
class Realiser : public ControlRealiser {
  using Kind = KindType;
  static_assert(std::derived_from<Made, QWidget> || std::derived_from<Made, QLayout> ||
                    std::derived_from<Made, Painting>,
                "a control is realised as a widget, a layout or a painting");

 public:
  using RealisedKind = KindType;

  [[nodiscard]] Realisation create(const ControlHandle& handle, const BuildContext& context,
                                   std::vector<QMetaObject::Connection>& connections) const final {
    std::unique_ptr<Made> made;
    if constexpr (requires { &Self::make; }) {
      made = self().make(handle, connections);
    } else {
      made = std::make_unique<Made>();
    }
    applyTo(*made, nullptr, *handle.description().as<Kind>(), context);
    if constexpr (std::derived_from<Made, Painting>) {
      return Realisation(std::unique_ptr<Painting>(std::move(made)));
    } else {
      return Realisation(made.release());
    }
  }

  void update(const Realisation& realised, const Description* previous, const Description& next,
              const BuildContext& context) const final {
    applyTo(typed(realised), previous == nullptr ? nullptr : previous->as<Kind>(), *next.as<Kind>(),
            context);
  }

  [[nodiscard]] std::vector<const Description*> children(const Description& d) const final {
    std::vector<const Description*> places;
    std::apply([&](const auto&... s) { (detail::collect(*d.as<Kind>(), s, places), ...); },
               placesOf());
    return places;
  }

  void place(const Realisation& realised, std::size_t place, Part child) const final {
    Made& made = typed(realised);
    std::size_t first = 0;
    std::apply(
        [&](const auto&... s) {
          (void)(false || ... || detail::put(made, s, first, place, child));
        },
        placesOf());
  }

 private:
  [[nodiscard]] const Self& self() const { return static_cast<const Self&>(*this); }

  void applyTo(Made& made, const Kind* previous, const Kind& next,
               const BuildContext& context) const {
    if constexpr (requires { &Self::apply; }) {
      self().apply(made, previous, next, context);
    }
  }

  static constexpr auto placesOf() {
    if constexpr (requires { Self::places; }) {
      return Self::places;
    } else {
      return std::tuple<>{};
    }
  }

  static Made& typed(const Realisation& realised) {
    const Part part = realised.part();
    if constexpr (std::derived_from<Made, QWidget>) {
      return static_cast<Made&>(*part.widget);
    } else if constexpr (std::derived_from<Made, QLayout>) {
      return static_cast<Made&>(*part.layout);
    } else {
      return static_cast<Made&>(*part.painting);
    }
  }
};

// The kind that a typed realiser realises.
template <class R>
using KindOf = typename R::RealisedKind;

// The registered realiser of a control kind; a kind without one is a programming
// error that stops the program with the kind's name.
[[nodiscard]] const ControlRealiser& realiserFor(std::type_index kind);

}  // namespace ui::qt
