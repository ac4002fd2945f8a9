/*
 * Makes SQLite databases of generated works and supplies the stopwatch for bare loops.
 * worksDatabase builds a file on the first request for a row count and hands back the stored path
 * on later ones, so callers asking for the same count share one file. The files last until the
 * static directory object is destroyed at program exit.
 */
#include "BenchFixture.h"

#include <database/DatabaseCreator.h>
#include <kit/data/Connection.h>

#include <QDir>
#include <QMap>
#include <QTemporaryDir>
#include <stdexcept>

namespace bench {

QString worksDatabase(int works)
{
    static QTemporaryDir dir;
    static QMap<int, QString> made;
    if (made.contains(works))
        return made[works];
    QString path = dir.filePath(QStringLiteral("works%1.db").arg(works));
    QString err;
    if (!CreateDatabaseFile(path, false, &err))
        throw std::runtime_error(err.toStdString());
    kit::Connection c;
    c.setDatabaseName(path);
    c.open();
    // One transaction for all the inserts; otherwise SQLite would commit each statement on its
    // own.
    c.exec("begin;");
    c.exec("insert into ObjectTree (OwnerID, Type, State, Title, Path) values (0, 0, 1, 'Root', '');");
    for (int i = 0; i < 50; ++i)
        c.exec("insert into ObjectTree (OwnerID, Type, State, Title, Path) values (1, 1, 0, :t, :t);",
               {{"t", QStringLiteral("Квартира %1").arg(i)}});
    // Values follow from i alone, so each run gets the same data. For i = 40: IObject 42, Units
    // 40, UnitPrice 3 * 1.25 = 3.75, Summa 150.
    c.exec(R"(
with recursive n(i) as (select 1 union all select i + 1 from n where i < :count)
insert into Works (IObject, Name_Work, BeginDate, EndDate, PersonAmountU, PersonAmountH, UnitWhat,
                   Units, UnitPrice, Summa, ICurrency, Comments, Active, Commited)
select 2 + i % 50, 'Работа номер ' || i, date('2020-01-01', '+' || (i % 900) || ' days'), null,
       i % 7, i % 5, 'м2', i % 100, (i % 37) * 1.25, (i % 100) * (i % 37) * 1.25, 1 + i % 4,
       'Комментарий ' || (i % 13), i % 10 <> 0, i % 3 <> 0 from n;)",
           {{"count", works}});
    c.exec("commit;");
    c.close();
    // Recorded only after the commit and close, so a build that throws is not remembered as made.
    made[works] = path;
    return path;
}

double bestSeconds(const std::function<void()>& f, int repeats)
{
    double best = 1e99;
    for (int i = 0; i < repeats; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        f();
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        best = std::min(best, s);
    }
    return best;
}

} // namespace bench
