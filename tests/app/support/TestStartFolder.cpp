/*
 * Gives a test a temporary folder as the program's own and takes it away afterwards. file() and
 * copyLanguage() use m_dir, so makeFolder() has to run first.
 */
#include "support/TestStartFolder.h"

#include "shared/Globals.h"

#include <QDir>
#include <QFile>
#include <QTest>

QString TestStartFolder::file(const QString& name) const
{
    return QDir(m_dir->path()).filePath(name);
}

void TestStartFolder::makeFolder()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    SetProgramLocation(m_dir->path(), QStringLiteral("tervane"));
    m_dialogs = std::make_unique<kit::ScriptedDialogs>(kit::ScriptedDialogs::Unscripted::OkBoxes);
}

void TestStartFolder::removeFolder()
{
    // The window goes first, while the scripted answers and the folder it may still use exist; the
    // folder is deleted last.
    m_form.reset();
    m_dialogs.reset();
    SetProgramLocation(QString());
    m_dir.reset();
}

void TestStartFolder::copyLanguage(bool englishFirst)
{
    QFile src(QStringLiteral(TERVANE_SOURCE_DIR "/resources/Lang.ini"));
    QVERIFY(src.open(QIODevice::ReadOnly));
    QByteArray text = src.readAll();
    if (englishFirst) {
        const int en = int(text.indexOf("[English]"));
        const int ru = int(text.indexOf("[Russian]"));
        QVERIFY(en > 0 && ru >= 0);
        // The part from [English] to the end comes first, then the part from [Russian] up to
        // [English].
        text = text.mid(en) + "\n" + text.mid(ru, en - ru);
    }
    QFile dst(file(QStringLiteral("Lang.ini")));
    QVERIFY(dst.open(QIODevice::WriteOnly));
    dst.write(text);
}
