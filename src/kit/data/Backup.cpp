#include "Backup.h"
#include "Connection.h"
#include "DbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include <QStringList>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace kit {

namespace {

qint64 nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Removes the part-made copy unless it was put in place.
struct PartFile {
    QString path;
    bool keep = false;
    ~PartFile()
    {
        if (!keep && !path.isEmpty())
            QFile::remove(path);
    }
};

struct Handle {
    sqlite3* db = nullptr;
    ~Handle()
    {
        if (db)
            sqlite3_close(db);
    }
};

QString samePathReason(const QString& source, const QString& target)
{
    const QString a = QFileInfo(source).canonicalFilePath();
    const QString b = QFileInfo(target).canonicalFilePath();
    if (!a.isEmpty() && a == b)
        return QStringLiteral("the copy cannot be written over the database itself");
    return QString();
}

// The folder must take a new file: asked of the system, so the reason is
// its own ("Permission denied", "No such file or directory").
void probeFolder(const QString& part)
{
    QFile f(part);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw DbError(
            QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(part), f.errorString()));
    f.close();
}

// fsync of a file or folder; 0 or the errno.
int syncFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return errno;
    const int rc = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return rc;
}

} // namespace

QString Backup::check(const QString& path)
{
    Handle h;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h.db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK)
        return h.db ? QString::fromUtf8(sqlite3_errmsg(h.db)) : QStringLiteral("cannot open the copy");
    // Read through memory mapping and a large cache: the check reads every
    // page and every index entry once.
    sqlite3_exec(h.db, "pragma mmap_size = 268435456; pragma cache_size = -65536;", nullptr, nullptr,
                 nullptr);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h.db, "pragma integrity_check;", -1, &st, nullptr) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(h.db));
    QStringList problems;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const QString line = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        if (line != QLatin1String("ok"))
            problems << line;
    }
    if (rc != SQLITE_DONE)
        problems << QString::fromUtf8(sqlite3_errmsg(h.db));
    sqlite3_finalize(st);
    return problems.join(QStringLiteral("; "));
}

bool Backup::copy(Connection& source, const QString& target, const Progress& progress)
{
    if (!source.isOpen())
        source.open();
    const QString same = samePathReason(source.databaseName(), target);
    if (!same.isEmpty())
        throw DbError(same);

    PartFile part;
    part.path = target + QStringLiteral(".part");
    probeFolder(part.path);

    Handle dest;
    if (sqlite3_open_v2(QFile::encodeName(part.path).constData(), &dest.db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        throw DbError(QStringLiteral("cannot write %1: %2")
                          .arg(QDir::toNativeSeparators(part.path),
                               dest.db ? QString::fromUtf8(sqlite3_errmsg(dest.db)) : QString()));

    // The part file is thrown away on any failure and synced once at the
    // end, so it needs neither a journal nor a sync per page.
    sqlite3_exec(dest.db, "pragma journal_mode = off; pragma synchronous = off;", nullptr, nullptr, nullptr);
    sqlite3_backup* b = sqlite3_backup_init(dest.db, "main", source.handle(), "main");
    if (!b)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(dest.db)));
    struct Finish {
        sqlite3_backup* b;
        ~Finish()
        {
            if (b)
                sqlite3_backup_finish(b);
        }
    } finish {b};

    // Each step reads under its own short lock; a write by another program
    // in between starts the copy over, so once the steps outnumber what the
    // copy needs the rest goes in one step, which holds the lock to the end.
    int steps = 0;
    int allowed = -1;
    bool stopped = false;
    for (;;) {
        const int pages = allowed >= 0 && steps > allowed ? -1 : PagesPerStep;
        ++steps;
        int rc = SQLITE_OK;
        source.runOperation([&] {
            const qint64 until = nowMs() + source.busyWait();
            for (;;) {
                rc = sqlite3_backup_step(b, pages);
                if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
                    return;
                if (source.hasGivenUp() || nowMs() >= until)
                    throw DbBusyError(QString::fromUtf8(sqlite3_errstr(rc)));
                sqlite3_sleep(50);
            }
        });
        if (rc != SQLITE_OK && rc != SQLITE_DONE)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(dest.db)));
        const int total = sqlite3_backup_pagecount(b);
        const int remaining = sqlite3_backup_remaining(b);
        if (allowed < 0)
            allowed = total / PagesPerStep + 3;
        if (progress && !progress(total - remaining, total)) {
            stopped = true;
            break;
        }
        if (rc == SQLITE_DONE)
            break;
    }
    const int rc = sqlite3_backup_finish(b);
    finish.b = nullptr;
    if (stopped)
        return false;
    if (rc != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(dest.db)));
    if (sqlite3_close(dest.db) != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(dest.db)));
    dest.db = nullptr;

    // The copy goes to the disk while the check reads it from memory.
    int syncError = 0;
    std::thread sync([&] { syncError = syncFile(part.path); });
    const QString problem = check(part.path);
    sync.join();
    if (!problem.isEmpty())
        throw DbError(QStringLiteral("the copy failed its check: %1").arg(problem));
    if (syncError)
        throw DbError(
            QStringLiteral("cannot write %1: %2")
                .arg(QDir::toNativeSeparators(part.path), QString::fromLocal8Bit(std::strerror(syncError))));
    // Put in place in one step: the old file, if any, stays whole until then.
    if (std::rename(QFile::encodeName(part.path).constData(), QFile::encodeName(target).constData()) != 0)
        throw DbError(
            QStringLiteral("cannot write %1: %2")
                .arg(QDir::toNativeSeparators(target), QString::fromLocal8Bit(std::strerror(errno))));
    part.keep = true;
    syncFile(QFileInfo(target).absolutePath()); // the new name, too
    return true;
}

bool Backup::copyFile(const QString& sourcePath, const QString& target, const Progress& progress)
{
    Connection c;
    if (Connection::defaultConnection() == &c)
        Connection::setDefaultConnection(nullptr);
    c.setDatabaseName(sourcePath);
    c.open();
    return copy(c, target, progress);
}

} // namespace kit
