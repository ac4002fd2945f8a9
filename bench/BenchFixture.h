#pragma once
// Databases of the program's schema filled with many rows, and the timing
// the benchmarks share.
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>

namespace kit {
class Connection;
}
struct sqlite3;
struct sqlite3_stmt;

// The control, data set or action of that object name below root, as a
// user's tool finds it; a missing one stops the run.
template<class T>
T* the(QObject* root, const char* name)
{
    T* found = root ? root->findChild<T*>(QLatin1String(name)) : nullptr;
    if (!found)
        qFatal("no object named %s", name);
    return found;
}

namespace bench {

// Fills a database one table at a time, each step one counted statement
// (the row's number i from 1 drives its titles and amounts), so that 10^5
// rows take a fraction of a second. On a file or a connection the steps run
// in one transaction, which done() commits.
class DatabaseBuilder {
public:
    using Exec = std::function<void(const QString& sql, const QVariantMap& params)>;

    // A new file of the program's schema (an older one there is replaced).
    explicit DatabaseBuilder(const QString& path);
    // More rows on an open connection.
    explicit DatabaseBuilder(kit::Connection& c);
    // Rows through another engine's session; exec runs each statement.
    explicit DatabaseBuilder(Exec exec);
    ~DatabaseBuilder();
    DatabaseBuilder(const DatabaseBuilder&) = delete;
    DatabaseBuilder& operator=(const DatabaseBuilder&) = delete;

    // The root of the object tree (ID 1).
    DatabaseBuilder& root(const QString& title = QStringLiteral("Root"), int state = 1);
    // `count` objects under the root, IDs from 2, titled (and pathed)
    // `title` and their number from `first`.
    DatabaseBuilder& objects(int count, const QString& title, int first = 1);
    // A tree of `nodes` nodes with explicit IDs from 1: the root, levels of
    // folders of the given sizes (each level spread over the one above), and
    // the rest records spread over the last level; titles scrambled so that
    // sorting has work to do.
    DatabaseBuilder& tree(int nodes, std::initializer_list<int> folders);
    // `count` works spread over the objects firstObject .. firstObject + objects - 1,
    // every column filled and varied.
    DatabaseBuilder& works(int count, int firstObject, int objects);
    DatabaseBuilder& materials(int count);
    // The three supply states and `count` supplies of the first `materials` materials.
    DatabaseBuilder& supplies(int count, int materials);
    // `count` consumption rows drawing on the first `supplies` supplies,
    // spread over objects from firstObject.
    DatabaseBuilder& consumption(int count, int supplies, int firstObject, int objects);
    DatabaseBuilder& persons(int count);
    // `count` timesheet rows, each person `days` days from 1 January 2025.
    DatabaseBuilder& timesheet(int count, int days);
    // `count` rows of work done over the first `works` works and `persons` persons.
    DatabaseBuilder& workDone(int count, int works, int persons);
    // `count` rows of a bench's own shape: `into` names the table and its
    // columns, `select` the values of row i.
    DatabaseBuilder& rows(const QString& into, const QString& select, int count, QVariantMap params = {});
    // One statement as it is.
    DatabaseBuilder& exec(const QString& sql, const QVariantMap& params = {});
    // Commits; the file's path (empty on a connection or a session).
    QString done();

private:
    QString m_path;
    std::unique_ptr<kit::Connection> m_own;
    kit::Connection* m_conn = nullptr;
    Exec m_exec;
};

// A path named `name` in the run's own folder, removed at the run's end.
QString scratchPath(const QString& name);
// The database `name` filled by `fill`, made on first use and reused by the run.
QString database(const QString& name, const std::function<void(DatabaseBuilder&)>& fill);
// A database with `works` rows in Works (spread over 50 objects and four
// currencies); made once and reused.
QString worksDatabase(int works);
// A table `table` (ID, Name, Amount, Happened, Qty, Note) of `rows` rows
// with commas, quotes and dates to format, on an open connection.
void fillSample(kit::Connection& c, const QString& table, int rows);
// The statements of `log`, each once, in the order first run: the bare side
// of a program's work (a statement it repeats costs it, not the engine).
QStringList distinctStatements(const QStringList& log);
// Steps a prepared statement to its end, reading every column of every row
// as a program would have to; the sum only keeps the reads from being dropped.
long long stepRows(sqlite3_stmt* st);
// Every row and column of each statement that only reads, in a bare
// prepare-step-finalize loop (parameters left null); one that may write is
// passed over.
void bareReads(sqlite3* h, const QStringList& statements);
// Seconds per run of `f`, the best of `repeats` runs (the bare engine loops).
double bestSeconds(const std::function<void()>& f, int repeats = 5);

} // namespace bench
