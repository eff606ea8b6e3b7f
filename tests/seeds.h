#pragma once

// Seeds for the random tests: CORVALE_SEED replays one, and otherwise the fixed
// seeds run with one fresh one; CORVALE_STEPS sets how long each runs.

#include <QRandomGenerator>
#include <QString>
#include <QTest>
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
