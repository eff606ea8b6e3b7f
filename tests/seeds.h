#pragma once

// Seeds for the random tests: CORVALE_SEED replays one, and otherwise the fixed
// seeds run with one fresh one; CORVALE_STEPS sets how long each runs.

#include <QRandomGenerator>
#include <QString>
#include <QTest>
#include <cstddef>
#include <deque>
#include <initializer_list>

// One row of the `seed` column for each seed to run.
inline void addSeedRows(std::initializer_list<quint64> fixed) {
  QTest::addColumn<quint64>("seed");
  bool given = false;
  const quint64 chosen = qEnvironmentVariable("CORVALE_SEED").toULongLong(&given);
  if (given) {
    QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(chosen))) << chosen;
    return;
  }
  for (const quint64 seed : fixed) {
    QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
  }
  const quint64 fresh = QRandomGenerator::system()->generate64();
  QTest::newRow(qPrintable(QStringLiteral("seed %1 (fresh)").arg(fresh))) << fresh;
}

// The number of steps that CORVALE_STEPS asks for, else `fallback`.
inline int stepsOr(int fallback) {
  bool given = false;
  const int steps = qEnvironmentVariableIntValue("CORVALE_STEPS", &given);
  return given ? steps : fallback;
}

// The last steps of a random run, for the message of a failure: what led to it,
// and how to run it again.
class RecentSteps {
 public:
  RecentSteps(quint64 seed, std::size_t kept) : _seed(seed), _kept(kept) {}

  void remember(int step, const QString& what) {
    _steps.push_back(QStringLiteral("  %1: %2").arg(step).arg(what));
    if (_steps.size() > _kept) {
      _steps.pop_front();
    }
  }

  [[nodiscard]] QString report(int step, const QString& error) const {
    QString text =
        QStringLiteral("seed %1, step %2: %3\nlast steps:\n").arg(_seed).arg(step).arg(error);
    for (const QString& line : _steps) {
      text += line + u'\n';
    }
    return text + QStringLiteral("reproduce with CORVALE_SEED=%1").arg(_seed);
  }

 private:
  quint64 _seed;
  std::size_t _kept;
  std::deque<QString> _steps;
};
