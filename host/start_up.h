#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <vector>

namespace host {

struct CommandLine;

// What corvale-demo does around making its Qt application: a clear message and
// exit 1 where no window can be opened, and the start-up work that Qt does by
// default and this page does not need (each cut yields to a setting that the
// user made; docs/performance.md has the figures). Made before the host, told
// once the host has made the application, and kept until the host has gone. One
// at a time: it installs Qt's message handler, which reaches it through
// `current`.
class StartUp {
 public:
  StartUp(int argc, char** argv, const CommandLine& commandLine);
  StartUp(const StartUp&) = delete;
  StartUp& operator=(const StartUp&) = delete;
  ~StartUp();

  // The application exists: the messages that Qt held back go out as they came,
  // each with its type and category, and later ones go out as usual, but for a few
  // of Qt's that say nothing is wrong (dropNotices).
  void applicationMade();

 private:
  // A message as Qt gave it, with copies of the strings that its context points to.
  struct Message {
    QtMsgType type;
    QByteArray category;
    QByteArray file;
    QByteArray function;
    int line;
    QString text;
  };

  static void holdUntilStarted(QtMsgType type, const QMessageLogContext& context,
                               const QString& text);
  static void dropNotices(QtMsgType type, const QMessageLogContext& context, const QString& text);
  void passOnHeld();
  [[noreturn]] void noDisplay(const QString& detail) const;

  static inline StartUp* current = nullptr;

  QByteArray _invokedAs;
  // The handler in place before this one's; both of this one's pass messages on to
  // it.
  QtMessageHandler _passOn = nullptr;
  std::vector<Message> _held;
  bool _waylandSocketHandedOver = false;
  bool _integrationSkipped = false;
  bool _noticeBegun = false;
};

}  // namespace host
