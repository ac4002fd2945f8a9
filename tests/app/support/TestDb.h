#pragma once
// A fresh database file for a test, made from the program's own schema.

#include "support/TestEngine.h"

#include <QString>

// Creates "<dir>/<name>" (default "tervane.db") with the schema, and with the
// demo data when `demo`; returns its path. Fails the calling test (QFAIL
// style: returns an empty string after QTest::qFail) when it cannot be made.
// Pass a QTemporaryDir's path so the file goes away with the test. On the
// server's run of the suite it is a fresh database there instead, and the
// name returned is its address.
QString makeTestDatabase(const QString& dir, bool demo = false,
                         const QString& name = QStringLiteral("tervane.db"));
