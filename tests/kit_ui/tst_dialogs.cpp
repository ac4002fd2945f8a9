/*
 * Covers the dialog layer from two sides. The first tests call the static helpers of DialogService
 * on real Qt dialogs that are built and inspected but not run, so nothing waits for a user. The
 * others put a ScriptedDialogs in place of the service, queue answers, call through
 * DialogService::instance() as a program would, and then read back the recorded calls and
 * failures. A ScriptedDialogs is the current instance from its construction to its destruction, so
 * it must be alive before the call it is to answer.
 */
#include "kit/ui/DialogService.h"
#include "kit/ui/ScriptedDialogs.h"

#include <QFontDialog>
#include <QInputDialog>
#include <QIntValidator>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QtTest>

using namespace kit;

class TestDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buttonsAndDefault_data();
    void buttonsAndDefault();
    void realBoxIsBuiltFromFlags();
    void closingTheBoxAnswers_data();
    void closingTheBoxAnswers();
    void windowsFiltersBecomeQtFilters();
    void realFontDialogRefusesLargerSizes();
    void realPasswordDialogHidesTheTyping();

    void scriptedAnswersAreUsedInOrderAndRecorded();
    void unscriptedDialogsFollowThePolicy_data();
    void unscriptedDialogsFollowThePolicy();
    void answerThatIsNotAButtonFails();
    void fileAnswerSetsFilterIndexAndRecordsTheRequest();
    void cancelledFileKeepsFilterIndex();
    void scriptedFontIsClampedToTheLimit();
    void printAnswers();
    void passwordAnswers();
    void installsAndRestoresItself();
};

void TestDialogs::buttonsAndDefault_data()
{
    QTest::addColumn<int>("flags");
    // Button order matters: MB_DEFBUTTON2 and MB_DEFBUTTON3 pick by position in this list.
    QTest::addColumn<QList<int>>("buttons");
    QTest::addColumn<int>("defaultButton");
    QTest::newRow("ok") << (MB_OK | MB_ICONERROR) << QList<int> {IDOK} << IDOK;
    QTest::newRow("ok cancel") << MB_OKCANCEL << QList<int> {IDOK, IDCANCEL} << IDOK;
    // Without a default flag the first button is the default; here the second position gives IDNO.
    QTest::newRow("yes no, default 2")
        << (MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) << QList<int> {IDYES, IDNO} << IDNO;
    QTest::newRow("yes no cancel, default 3")
        << (MB_YESNOCANCEL | MB_DEFBUTTON3) << QList<int> {IDYES, IDNO, IDCANCEL} << IDCANCEL;
    QTest::newRow("retry cancel") << MB_RETRYCANCEL << QList<int> {IDRETRY, IDCANCEL} << IDRETRY;
    // Position 3 does not exist in a box with one button, so the default goes back to the first,
    // IDOK.
    QTest::newRow("default beyond the buttons") << (MB_OK | MB_DEFBUTTON3) << QList<int> {IDOK} << IDOK;
}

void TestDialogs::buttonsAndDefault()
{
    QFETCH(int, flags);
    QFETCH(QList<int>, buttons);
    QFETCH(int, defaultButton);
    QCOMPARE(DialogService::buttonsOf(flags), buttons);
    QCOMPARE(DialogService::defaultButtonOf(flags), defaultButton);
}

void TestDialogs::realBoxIsBuiltFromFlags()
{
    QMessageBox box;
    // The text carries a carriage return and a tag on purpose: each \r must become \n, and the tag
    // must stay visible as typed.
    DialogService::setupMessageBox(box, "Two works depend on it.\r<b>Delete?</b>\r", "Warning",
                                   MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    QCOMPARE(box.text(), QString("Two works depend on it.\n<b>Delete?</b>\n"));
    // Plain text keeps Qt from reading <b> as markup, which its automatic detection could do with
    // text taken from data.
    QCOMPARE(box.textFormat(), Qt::PlainText);
    QCOMPARE(box.windowTitle(), QString("Warning"));
    QCOMPARE(box.icon(), QMessageBox::Warning);
    QCOMPARE(box.standardButtons(), QMessageBox::Yes | QMessageBox::No);
    // MB_DEFBUTTON2 on a yes/no box means the second button, so Enter answers No to the deletion.
    QCOMPARE(box.defaultButton(), box.button(QMessageBox::No));
    // The clicked button is turned back into a Windows result code, so callers compare with IDYES
    // and IDNO and not with Qt's values.
    QCOMPARE(DialogService::resultOf(box, box.button(QMessageBox::Yes), MB_YESNO), IDYES);
    QCOMPARE(DialogService::resultOf(box, box.button(QMessageBox::No), MB_YESNO), IDNO);
}

void TestDialogs::closingTheBoxAnswers_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("result");
    // A box with only OK has one possible answer, so closing it counts as IDOK.
    QTest::newRow("ok box") << MB_OK << IDOK;
    QTest::newRow("with cancel") << MB_YESNOCANCEL << IDCANCEL;
    // With neither Cancel nor a lone OK there is no button that closing could stand for, so the
    // result is 0, which differs from both IDYES and IDNO.
    QTest::newRow("yes no") << MB_YESNO << 0;
}

void TestDialogs::closingTheBoxAnswers()
{
    QFETCH(int, flags);
    QFETCH(int, result);
    QMessageBox box;
    DialogService::setupMessageBox(box, "x", "y", flags);
    // A null clicked button stands for a box that was closed without pressing one.
    QCOMPARE(DialogService::resultOf(box, nullptr, flags), result);
}

void TestDialogs::windowsFiltersBecomeQtFilters()
{
    // Three forms of input: a label that already shows its mask, a label with two masks after the
    // bar, and an entry with no bar, which passes through unchanged. In the first, the "(*.txt)"
    // of the label is replaced, not doubled. Masks are listed in both letter cases, so "*.sql"
    // gives "*.sql *.SQL" and files match on case-sensitive file systems too.
    const QStringList filters {"Text files (*.txt)|*.TXT", "Scripts|*.sql;*.ddl", "Everything (*)"};
    QCOMPARE(
        DialogService::qtNameFilters(filters),
        QStringList({"Text files (*.TXT *.txt)", "Scripts (*.sql *.SQL *.ddl *.DDL)", "Everything (*)"}));
}

void TestDialogs::realFontDialogRefusesLargerSizes()
{
    QFont start = QFont();
    start.setPointSize(10);
    QFontDialog dlg(start);
    // The checks below look at child widgets, which exist only in Qt's own dialog and not in a
    // native one.
    dlg.setOption(QFontDialog::DontUseNativeDialog, true);
    DialogService::limitFontDialog(&dlg, 12);

    QFont big = start;
    big.setPointSize(14);
    // A size set from code is limited as well: 14 comes back as 12, the limit given above.
    dlg.setCurrentFont(big);
    QCOMPARE(dlg.currentFont().pointSize(), 12);

    const auto validators = dlg.findChildren<QIntValidator*>();
    QVERIFY(!validators.isEmpty());
    // validate() takes its text and cursor position by reference, so both need to be variables; 2
    // is the position after "14".
    QString typed = "14";
    int pos = 2;
    // Anything short of Acceptable will do, since a validator may call a number that is too large
    // either invalid or unfinished.
    QVERIFY(validators.first()->validate(typed, pos) != QValidator::Acceptable);

    // The size list offers no 14 to pick.
    bool picked = false;
    // Goes through the lists of the dialog (there is more than one) and tries to pick an entry
    // that reads exactly "14". If one were found, picking it would also show whether the size
    // could slip past the limit.
    for (QListView* list : dlg.findChildren<QListView*>()) {
        const QModelIndexList hits =
            list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, "14", 1, Qt::MatchExactly);
        if (!hits.isEmpty()) {
            list->setCurrentIndex(hits.first());
            picked = true;
        }
    }
    QVERIFY(!picked);
    QCOMPARE(dlg.currentFont().pointSize(), 12);
}

void TestDialogs::realPasswordDialogHidesTheTyping()
{
    QInputDialog dlg;
    // Text left in the dialog beforehand must be gone after setup, or an earlier value would be
    // offered as the password.
    dlg.setTextValue("left over");
    DialogService::setupPasswordDialog(dlg, "Server", "Password of <b>ivan</b>:\r");
    QCOMPARE(dlg.windowTitle(), QString("Server"));
    QCOMPARE(dlg.labelText(), QString("Password of <b>ivan</b>:\n"));
    QCOMPARE(dlg.textEchoMode(), QLineEdit::Password);
    QCOMPARE(dlg.textValue(), QString());
    auto* edit = dlg.findChild<QLineEdit*>();
    QVERIFY(edit);
    // Checked on the inner editor too, because that is the widget which draws the typed
    // characters.
    QCOMPARE(edit->echoMode(), QLineEdit::Password);
    // The hints ask input methods not to store or predict the text, which hiding it on the screen
    // does not prevent.
    QVERIFY(dlg.inputMethodHints() & Qt::ImhSensitiveData);
    QVERIFY(dlg.inputMethodHints() & Qt::ImhNoPredictiveText);
}

void TestDialogs::scriptedAnswersAreUsedInOrderAndRecorded()
{
    ScriptedDialogs dialogs(ScriptedDialogs::Unscripted::Strict);
    // Answers form a queue: the first box gets IDNO, the second IDYES.
    dialogs.answerMessageBox(IDNO).answerMessageBox(IDYES);

    QCOMPARE(DialogService::instance()->messageBox("Delete?\r", "Warning", MB_YESNO | MB_ICONWARNING), IDNO);
    QCOMPARE(DialogService::instance()->messageBox("Really?", "Warning", MB_YESNO), IDYES);

    const QList<DialogCall> boxes = dialogs.messageBoxes();
    QCOMPARE(boxes.size(), 2);
    // The recorded text is what the caller passed, with its \r still there; only setting up a real
    // box converts it.
    QCOMPARE(boxes[0].text, QString("Delete?\r"));
    QCOMPARE(boxes[0].caption, QString("Warning"));
    QCOMPARE(boxes[0].flags, MB_YESNO | MB_ICONWARNING);
    QCOMPARE(boxes[0].result, IDNO);
    QCOMPARE(boxes[1].result, IDYES);
    // No answers left over means the code under test opened as many boxes as were scripted.
    QCOMPARE(dialogs.pendingAnswers(), 0);
    QVERIFY(dialogs.failures().isEmpty());
}

void TestDialogs::unscriptedDialogsFollowThePolicy_data()
{
    QTest::addColumn<int>("policy");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("fails");
    // The policies are passed as ints for the table and cast back in the test.
    const int strict = int(ScriptedDialogs::Unscripted::Strict);
    const int okBoxes = int(ScriptedDialogs::Unscripted::OkBoxes);
    const int lenient = int(ScriptedDialogs::Unscripted::Lenient);
    QTest::newRow("ok boxes: error box") << okBoxes << (MB_OK | MB_ICONERROR) << IDOK << false;
    // OkBoxes covers only boxes whose single button is OK. A question has to be scripted, or it
    // fails and returns 0.
    QTest::newRow("ok boxes: question") << okBoxes << MB_YESNO << 0 << true;
    QTest::newRow("ok boxes: ok cancel") << okBoxes << MB_OKCANCEL << 0 << true;
    QTest::newRow("strict: error box") << strict << (MB_OK | MB_ICONERROR) << 0 << true;
    // Lenient takes the default button, here the second one, and reports no failure.
    QTest::newRow("lenient: default button") << lenient << (MB_YESNO | MB_DEFBUTTON2) << IDNO << false;
}

void TestDialogs::unscriptedDialogsFollowThePolicy()
{
    QFETCH(int, policy);
    QFETCH(int, flags);
    QFETCH(int, result);
    QFETCH(bool, fails);
    ScriptedDialogs dialogs {ScriptedDialogs::Unscripted(policy)};
    QStringList failures;
    // With a handler set, failures arrive in this list, so a row can expect one without failing
    // the test itself.
    dialogs.setFailureHandler([&](const QString& m) { failures << m; });

    QCOMPARE(DialogService::instance()->messageBox("Delete the object?", "Warning", flags), result);
    QCOMPARE(failures.size(), fails ? 1 : 0);
    if (fails)
        QVERIFY2(failures.first().contains("Delete the object?"), qPrintable(failures.first()));
    // The call is recorded whether or not it was answered.
    QCOMPARE(dialogs.messageBoxes().size(), 1);

    // The other dialogs are never answered by default, except when lenient.
    QString name = DialogService::instance()->getSaveFileName("Save", "file1", {});
    QVERIFY(name.isEmpty());
    // Adds the box's failure to that of the file dialog. Strict gives 1 + 1 = 2, OkBoxes with a
    // plain error box 0 + 1 = 1, and Lenient 0 + 0 = 0.
    QCOMPARE(failures.size(),
             (fails ? 1 : 0) + (policy == int(ScriptedDialogs::Unscripted::Lenient) ? 0 : 1));
}

void TestDialogs::answerThatIsNotAButtonFails()
{
    ScriptedDialogs dialogs;
    QStringList failures;
    dialogs.setFailureHandler([&](const QString& m) { failures << m; });
    // IDYES cannot come from a box that has only OK. The script is at fault, so the call fails and
    // returns 0 instead of passing on an impossible answer.
    dialogs.answerMessageBox(IDYES);
    QCOMPARE(DialogService::instance()->messageBox("Saved.", "Info", MB_OK | MB_ICONINFORMATION), 0);
    QCOMPARE(failures.size(), 1);
}

void TestDialogs::fileAnswerSetsFilterIndexAndRecordsTheRequest()
{
    ScriptedDialogs dialogs;
    dialogs.answerFile("/tmp/out.csv", 2);
    const QStringList filters {"Text files (*.txt)|*.TXT", "Comma separated values (*.csv)|*.CSV"};
    // The index works in both directions: it goes in as 1, the preselected filter, and comes out
    // as 2, the scripted choice.
    int index = 1;
    QCOMPARE(DialogService::instance()->getSaveFileName("Export", "file1", filters, &index),
             QString("/tmp/out.csv"));
    QCOMPARE(index, 2);
    const DialogCall call = dialogs.lastCall();
    QCOMPARE(call.kind, DialogCall::Kind::SaveFile);
    QCOMPARE(call.path, QString("file1"));
    QCOMPARE(call.filters, filters);
    // The record keeps the index as requested, 1, and not the 2 that the answer wrote back.
    QCOMPARE(call.filterIndex, 1);
    QVERIFY(call.accepted);
}

void TestDialogs::cancelledFileKeepsFilterIndex()
{
    ScriptedDialogs dialogs;
    dialogs.cancelFile();
    int index = 3;
    // Cancelling is told by an empty name, and the caller's index must stay at 3 so that the
    // earlier choice of filter survives.
    QVERIFY(DialogService::instance()->getOpenFileName("Open", QString(), {}, &index, "sql").isEmpty());
    QCOMPARE(index, 3);
    QCOMPARE(dialogs.lastCall().kind, DialogCall::Kind::OpenFile);
    QCOMPARE(dialogs.lastCall().defaultSuffix, QString("sql"));
    QVERIFY(!dialogs.lastCall().accepted);
}

void TestDialogs::scriptedFontIsClampedToTheLimit()
{
    ScriptedDialogs dialogs;
    QFont wanted;
    wanted.setPointSize(14);
    wanted.setUnderline(true);
    // Two answers for the two getFont() calls below: first a 14 point underlined font, then a
    // cancel.
    dialogs.answerFont(wanted).cancelFont();

    QFont font;
    font.setPointSize(8);
    QVERIFY(DialogService::instance()->getFont(font, 12));
    // Only the size is cut, from 14 to 12; the underline checked next shows that the rest of the
    // chosen font is kept.
    QCOMPARE(font.pointSize(), 12);
    QVERIFY(font.underline());
    QCOMPARE(dialogs.lastCall().maxPointSize, 12);
    // The record holds the font the dialog was opened with, 8 points, not the one chosen.
    QCOMPARE(dialogs.lastCall().font.pointSize(), 8);

    QVERIFY(!DialogService::instance()->getFont(font, 12));
    // A cancelled call leaves the caller's font as the first call set it.
    QCOMPARE(font.pointSize(), 12);
}

void TestDialogs::printAnswers()
{
    ScriptedDialogs dialogs;
    // Both kinds of print dialog take their answers from the same queue, in order, but are
    // recorded as separate kinds.
    dialogs.answerPrint(true).answerPrint(false);
    QPrinter printer;
    QVERIFY(DialogService::instance()->printSetup(printer));
    QVERIFY(!DialogService::instance()->printDialog(printer));
    QCOMPARE(dialogs.calls(DialogCall::Kind::PrintSetup).size(), 1);
    QCOMPARE(dialogs.calls(DialogCall::Kind::Print).size(), 1);
}

void TestDialogs::passwordAnswers()
{
    {
        ScriptedDialogs dialogs(ScriptedDialogs::Unscripted::Strict);
        dialogs.answerPassword("s3cret").cancelPassword();
        QCOMPARE(dialogs.pendingAnswers(), 2);
        // Starts with other text to show that the answer replaces it and, in the second call, that
        // a cancel clears it.
        QString typed = "stale";
        QVERIFY(DialogService::instance()->getPassword("Server", "Password of ivan:", typed));
        QCOMPARE(typed, QString("s3cret"));
        typed = "stale";
        QVERIFY(!DialogService::instance()->getPassword("Server", "Again:", typed));
        QCOMPARE(typed, QString());
        const QList<DialogCall> calls = dialogs.calls(DialogCall::Kind::Password);
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls[0].caption, QString("Server"));
        QCOMPARE(calls[0].text, QString("Password of ivan:"));
        QVERIFY(calls[0].accepted);
        QVERIFY(!calls[1].accepted);
        // What a test reads of the calls never holds the password.
        for (const DialogCall& c : calls)
            QVERIFY(!c.text.contains("s3cret") && !c.fileName.contains("s3cret") &&
                    !c.path.contains("s3cret"));

        QStringList failures;
        // Set only now, because the third call has no answer left and must fail under Strict.
        dialogs.setFailureHandler([&](const QString& m) { failures << m; });
        QVERIFY(!DialogService::instance()->getPassword("Server", "Third:", typed));
        QCOMPARE(failures.size(), 1);
        QVERIFY(failures[0].contains("password"));
    }
    ScriptedDialogs lenient(ScriptedDialogs::Unscripted::Lenient);
    QString typed;
    // Lenient has no default password to give, so it refuses as if cancelled, but without a
    // failure.
    QVERIFY(!DialogService::instance()->getPassword("Server", "Password:", typed));
    QCOMPARE(lenient.failures(), QStringList());
}

void TestDialogs::installsAndRestoresItself()
{
    DialogService* builtIn = DialogService::instance();
    {
        ScriptedDialogs outer;
        // The newest object is the current service, and its destructor brings back the one before
        // it. They must therefore end in the reverse order of their creation, as nested scopes
        // guarantee.
        QCOMPARE(DialogService::instance(), &outer);
        {
            ScriptedDialogs inner;
            QCOMPARE(DialogService::instance(), &inner);
        }
        QCOMPARE(DialogService::instance(), &outer);
    }
    QCOMPARE(DialogService::instance(), builtIn);
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
