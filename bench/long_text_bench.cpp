// How the entry field bears long text, beside a plain QLineEdit in the same run: a
// paste of a given length until it is on screen, a key typed after it until that is
// on screen, and the memory that the text takes, for text in one script and for
// text that mixes scripts (each change of script is a run of its own to shape, and
// Hebrew, Arabic and Chinese come from fallback fonts). Both fields are allowed to
// hold the whole paste here, whatever the page's field holds. Run offscreen, with
// the windows shown, so that painting is timed too.

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <string>

#include "app/main.h"
#include "offscreen_benchmarks.h"
#include "ui/qt/tree/element_tree.h"

namespace {

enum Text : std::uint8_t { latin, mixed, flags };

QString longText(qsizetype length, Text kind) {
  if (kind == flags) {  // two code points, four UTF-16 units each
    return QStringLiteral("\U0001F1E9\U0001F1EA").repeated(length / 4);
  }
  const QString letters = kind == latin
                              ? QStringLiteral("abcdefghij klmnopqrstuvwxyz éñü")
                              : QStringLiteral("abcdefghij klmnopqrstuvwxyzéñüאשתالمي中文");
  std::mt19937 random(1);
  QString text;
  text.reserve(length + 2);
  while (text.size() < length) {
    text += letters[static_cast<qsizetype>(random() % static_cast<std::uint32_t>(letters.size()))];
    if (kind == mixed && random() % 50 == 0) {
      text += QStringLiteral("😀");
    }
  }
  text.truncate(length);
  if (text.back().isHighSurrogate()) {
    text.back() = QLatin1Char('a');
  }
  return text;
}

// The page's field, in the page as the program mounts it, or a plain line edit in a
// window of its own of the field's size.
struct Field {
  explicit Field(bool page) {
    if (page) {
      tree = std::make_unique<ui::qt::ElementTree>(app::MyApp{});
      window = tree->window();
      edit = window->findChild<QLineEdit*>();
    } else {
      plain = std::make_unique<QWidget>();
      edit = new QLineEdit(plain.get());
      edit->setGeometry(0, 0, 320, 36);
      plain->resize(320, 36);
      window = plain.get();
    }
    edit->setMaxLength(std::numeric_limits<int>::max());
    window->show();
    (void)QTest::qWaitForWindowExposed(window);
    edit->setFocus();
    QCoreApplication::processEvents();
  }

  // Input as a person gives it, and the frame that shows it.
  void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
    QTest::keyClick(edit, key, modifiers);
    edit->repaint();
  }

  std::unique_ptr<ui::qt::ElementTree> tree;
  std::unique_ptr<QWidget> plain;
  QWidget* window = nullptr;
  QLineEdit* edit = nullptr;
};

// args: page (1) or plain (0), length, text kind
void pasteShown(benchmark::State& state) {
  const Field field(state.range(0) != 0);
  const QString text = longText(state.range(1), static_cast<Text>(state.range(2)));
  QGuiApplication::clipboard()->setText(text);
  long growth = 0;
  for (auto _ : state) {
    state.PauseTiming();
    field.edit->clear();
    field.edit->repaint();
    const long before = residentKib();
    state.ResumeTiming();
    field.key(Qt::Key_V, Qt::ControlModifier);
    state.PauseTiming();
    growth = residentKib() - before;
    if (field.edit->text().size() != text.size()) {
      state.SkipWithError("the paste did not arrive whole");
    }
    state.ResumeTiming();
  }
  state.counters["rss_growth_kib"] = static_cast<double>(growth);
}

void keyAfterPaste(benchmark::State& state) {
  const Field field(state.range(0) != 0);
  QGuiApplication::clipboard()->setText(
      longText(state.range(1), static_cast<Text>(state.range(2))));
  field.key(Qt::Key_V, Qt::ControlModifier);
  for (auto _ : state) {
    field.key(Qt::Key_X);
    state.PauseTiming();
    field.key(Qt::Key_Backspace);
    state.ResumeTiming();
  }
}

// A paste far longer than the field holds, until it is on screen and what did not fit
// is said: the page's field at its own limit, which cuts between two characters and
// counts them, beside a plain line edit at the same limit, which cuts anywhere and
// says nothing. Flags put the limit inside a character, so that the page's field
// puts its paste in again.
void pasteCut(benchmark::State& state) {
  const Field field(state.range(0) != 0);
  field.edit->setMaxLength(32'767);
  const QString text = longText(state.range(1), static_cast<Text>(state.range(2)));
  QGuiApplication::clipboard()->setText(text);
  for (auto _ : state) {
    state.PauseTiming();
    field.edit->clear();
    field.edit->repaint();
    QCoreApplication::processEvents();
    state.ResumeTiming();
    field.key(Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::sendPostedEvents();  // the message
  }
}

void cutLengths(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"page", "length", "kind"});
  for (const int kind : {latin, mixed, flags}) {
    for (const int length : {1 << 20, 10 << 20}) {
      for (const int page : {0, 1}) {
        benchmark->Args({page, length, kind});
      }
    }
  }
  benchmark->Unit(benchmark::kMillisecond)->Iterations(5);
}

void lengths(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"page", "length", "mixed"});
  for (const int kind : {latin, mixed}) {
    for (const int length : {1'000, 10'000, 32'767, 100'000, 1 << 20}) {
      for (const int page : {0, 1}) {
        benchmark->Args({page, length, kind});
      }
    }
  }
  benchmark->Unit(benchmark::kMillisecond)->Iterations(5);
}

BENCHMARK(pasteShown)->Apply(lengths);
BENCHMARK(keyAfterPaste)->Apply(lengths);
BENCHMARK(pasteCut)->Apply(cutLengths);

}  // namespace

int main(int argc, char** argv) {
  return runOffscreenBenchmarks(argc, argv);
}
