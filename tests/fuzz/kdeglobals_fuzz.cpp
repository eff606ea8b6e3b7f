// A kdeglobals file of any content, read as the program reads the user's.

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

#include "invariants.h"
#include "ui/qt/desktop/kde_source.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const QTemporaryDir dir;
  static int inputs = 0;
  // A file of its own for each input: QSettings keeps what it read of a path, and
  // takes a file of the same size and time as unchanged.
  const QString path = dir.filePath(QStringLiteral("kdeglobals-%1").arg(++inputs));
  {
    QFile file(path);
    fuzz::require(file.open(QIODevice::WriteOnly) &&
                      file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) ==
                          static_cast<qint64>(size),
                  "the input could not be written down");
  }
  fuzz::check(ui::qt::desktop_formats::fromKdeGlobals({path}));
  QFile::remove(path);
  return 0;
}
