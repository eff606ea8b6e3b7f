// The settings portal's answer with any values in it: the groups and keys that the
// program reads (and one of each that it does not), each holding a value of any
// type that D-Bus carries here, wrapped in up to three variants.
//
// The input: a byte whose lowest bit says whether the desktop is GNOME-like, then
// entries of a group byte, a key byte, a type byte (its value modulo 5: boolean,
// int, unsigned int, double, string; divided by 5, modulo 4: how many variants
// wrap it) and the value: 1, 4, 4 or 8 bytes, or a string's length byte and its
// UTF-8. An input that ends early reads as zeros.

#include <QByteArrayView>
#include <QDBusVariant>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "invariants.h"
#include "ui/qt/desktop/portal_source.h"

namespace {

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : _data(data), _size(size) {}

  [[nodiscard]] bool ended() const { return _at >= _size; }

  std::uint8_t byte() { return _at < _size ? _data[_at++] : 0; }

  template <typename Number>
  Number number() {
    std::array<std::uint8_t, sizeof(Number)> bytes{};
    for (std::uint8_t& taken : bytes) {
      taken = byte();
    }
    Number value{};
    std::memcpy(&value, bytes.data(), sizeof value);
    return value;
  }

  QString text() {
    const std::size_t length = byte();
    const std::size_t available = std::min(length, _size - std::min(_at, _size));
    QString taken =
        QString::fromUtf8(QByteArrayView(_data + _at, static_cast<qsizetype>(available)));
    _at += available;
    return taken;
  }

 private:
  const std::uint8_t* _data;
  std::size_t _size;
  std::size_t _at = 0;
};

const std::array groups{QStringLiteral("org.gnome.desktop.interface"),
                        QStringLiteral("org.gnome.desktop.a11y.interface"),
                        QStringLiteral("org.freedesktop.appearance"),
                        QStringLiteral("org.example.other")};
const std::array keys{QStringLiteral("font-name"),    QStringLiteral("text-scaling-factor"),
                      QStringLiteral("cursor-blink"), QStringLiteral("cursor-blink-time"),
                      QStringLiteral("icon-theme"),   QStringLiteral("high-contrast"),
                      QStringLiteral("contrast"),     QStringLiteral("color-scheme"),
                      QStringLiteral("other")};

QVariant value(Input& input) {
  const std::uint8_t type = input.byte();
  QVariant value;
  switch (type % 5) {
    case 0:
      value = (input.byte() & 1U) != 0;
      break;
    case 1:
      value = input.number<std::int32_t>();
      break;
    case 2:
      value = input.number<std::uint32_t>();
      break;
    case 3:
      value = input.number<double>();
      break;
    default:
      value = input.text();
      break;
  }
  for (int wraps = (type / 5) % 4; wraps > 0; --wraps) {
    value = QVariant::fromValue(QDBusVariant(value));
  }
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input input(data, size);
  const bool gnomeLike = (input.byte() & 1U) != 0;
  QMap<QString, QVariantMap> answer;
  while (!input.ended()) {
    const QString& group = groups.at(input.byte() % groups.size());
    const QString& key = keys.at(input.byte() % keys.size());
    answer[group].insert(key, value(input));
  }
  fuzz::check(ui::qt::desktop_formats::fromPortal(answer, gnomeLike));
  return 0;
}
