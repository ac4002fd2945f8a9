/*
 * Puts a per-statement cache in front of the rewriter, which does the translation against the
 * shared catalogue. Single statements go through toPostgres and its cache; scripts bypass the
 * cache and empty it first, because their DDL can change what names mean. The collation helpers
 * are static and use neither.
 */
#include "SqlDialect.h"

#include "SqlRewriter.h"
#include "TextCompare.h"

namespace kit {

QStringList SqlDialect::rewrite(const QString& statement, bool inTrigger)
{
    return sqlsyntax::Rewriter(m_catalogue, inTrigger).run(statement);
}

QString SqlDialect::toPostgres(const QString& statement)
{
    auto it = m_done.constFind(statement);
    if (it != m_done.constEnd())
        return *it;
    // Create, drop and alter are not cached: their rewriting also updates the catalogue, which a
    // cache hit would skip.
    const QString head = statement.trimmed().left(12).toLower();
    const bool schemaChange = head.startsWith(QLatin1String("create")) ||
        head.startsWith(QLatin1String("drop")) || head.startsWith(QLatin1String("alter"));
    const QString out = rewrite(statement, false).join(QStringLiteral(";\n"));
    // A change of the schema may change what later statements mean.
    if (schemaChange)
        m_done.clear();
    else if (m_done.size() < 4096)
        m_done.insert(statement, out);
    return out;
}

QStringList SqlDialect::scriptToPostgres(const QString& script)
{
    m_done.clear();
    QStringList out;
    for (const QString& statement : sqlsyntax::splitStatements(script))
        out << rewrite(statement, false);
    return out;
}

QString SqlDialect::collationLocale(const QLocale& locale)
{
    // ICU's secondary strength: letter case ignored, accents and "ё" kept.
    QString language =
        locale.language() == QLocale::C ? QStringLiteral("und") : locale.bcp47Name().section(u'-', 0, 0);
    if (language.isEmpty())
        language = QStringLiteral("und");
    // For de-AT the part before the first dash gives "de-u-ks-level2"; the C locale gives the root
    // "und".
    return language + QStringLiteral("-u-ks-level2");
}

QStringList SqlDialect::preludeStatements(const QLocale& locale)
{
    return {QStringLiteral(
                "create collation if not exists %1 (provider = icu, locale = '%2', deterministic = false)")
                .arg(QLatin1String(text::kCollation), collationLocale(locale))};
}

} // namespace kit
