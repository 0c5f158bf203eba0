// Backups through the real window: each save keeps the file it replaces,
// ファイル → バックアップから復元 lists them and opens the chosen one as a
// modified untitled log that changes no file; a backup folder that cannot be
// written never stops the save, and the status bar says so once.

#include "../filefixture.h"
#include "../systemfixtures.h"
#include "guitestsupport.h"

#include "backups.h"
#include "loadlog.h"

#include <QAction>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>

#include <optional>

#include <unistd.h>

using namespace GuiTest;

namespace {

// The day after the first one in fixtureLog(), so copying the previous day has a breakfast to
// bring over.
const QDate kShownDay(2026, 12, 15);

// Breakfast on the 14th and dinner on the 15th: a copy onto the 15th changes the log without
// widening its two-day range.
MealLog fixtureLog()
{
    MealLog log;
    log.m_breakfast.ReplaceMealList(QStringLiteral("20261214"),
                                    {QStringLiteral("ごはん"), QStringLiteral("みそ汁")});
    log.m_dinner.ReplaceMealList(QStringLiteral("20261215"), {QStringLiteral("焼き魚")});
    return log;
}

} // namespace

// The catalog and the settings sandbox are shared by all tests, while the log file, the backup
// folder and the window are made anew for each, so no test sees another's saves.
class TestBackups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void restoreOpensAModifiedUntitledCopy();
    void unwritableBackupFolderNeverStopsTheSave();
    void commandHasTextPromptAndPlace();

private:
    // A change through the window, then 上書き保存.
    void changeAndSave();

    QTemporaryDir m_dir;
    QString m_catalogDir;
    QString m_log;
    std::unique_ptr<SettingsSandbox> m_settings;
    std::unique_ptr<MainWindowRig> m_rig;
};

void TestBackups::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_catalogDir = m_dir.filePath(QStringLiteral("catalog"));
    QVERIFY(QDir().mkpath(m_catalogDir));
    QVERIFY(writeCatalog(m_catalogDir));
    m_settings = std::make_unique<SettingsSandbox>();
    // The sandbox's data folder, never the user's.
    QVERIFY(Backups::defaultRoot().startsWith(QDir::tempPath()));
}

void TestBackups::init()
{
    // Deletes the whole backup root. The check at the end of initTestCase() guards this: if the
    // root lay outside the temporary folder, that check would fail and Qt Test would run no test.
    QDir(Backups::defaultRoot()).removeRecursively();
    m_log = m_dir.filePath(QStringLiteral("diary.pmr"));
    QVERIFY(writeLog(m_log, fixtureLog()));
    m_rig = std::make_unique<MainWindowRig>(kShownDay, m_catalogDir);
    QVERIFY(m_rig->catalogLoaded);
    QVERIFY(m_rig->commands.openPath(m_log));
    QVERIFY(m_rig->showActive());
}

// Runs after a failed test too, so the window is gone before init() rewrites the log it had open.
void TestBackups::cleanup()
{
    m_rig.reset();
}

// Called twice in a row by both save tests, so the copy command has to mark the document modified
// the second time as well.
void TestBackups::changeAndSave()
{
    m_rig->action("actionCopyPreviousDay")->trigger();
    QVERIFY(m_rig->document.IsModified());
    m_rig->action("actionSave")->trigger();
    QVERIFY(!m_rig->document.IsModified());
}

// Keeps the three states of the file: original, after the first save and after the second. The
// saves back up the first two, and the third must survive the restore untouched.
void TestBackups::restoreOpensAModifiedUntitledCopy()
{
    const QByteArray original = readBytes(m_log);
    changeAndSave();
    const QByteArray firstSave = readBytes(m_log);
    changeAndSave();
    const QByteArray onDisk = readBytes(m_log);
    // An empty status bar shows that neither save reported a backup problem.
    QCOMPARE(m_rig->frame->statusBar()->currentMessage(), QString());

    QStringList rows;
    ModalExpectation expectation(QStringLiteral("backupDialog"), [&rows](QWidget *dialog) {
        auto *list = dialog->findChild<QTreeWidget *>(QStringLiteral("backupList"));
        QVERIFY(list);
        // Column 0 is left out of the comparison; columns 1 to 4 become one string per row,
        // checked after the dialog has closed.
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            rows.append(QStringList{list->topLevelItem(i)->text(1), list->topLevelItem(i)->text(2),
                                    list->topLevelItem(i)->text(3), list->topLevelItem(i)->text(4)}
                            .join(u'|'));
        for (QWidget *control : dialog->findChildren<QWidget *>()) {
            if (control->focusPolicy() != Qt::NoFocus && control->isVisible()
                && qobject_cast<QAbstractButton *>(control))
                QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
        }
        QVERIFY(!list->accessibleName().isEmpty());
        // The oldest: the log as it was opened.
        list->setCurrentItem(list->topLevelItem(list->topLevelItemCount() - 1));
        // The click must also close the dialog, or the expectation reports it as left open.
        dialog->findChild<QPushButton *>(QStringLiteral("openBackupButton"))->click();
    });
    m_rig->action("actionRestoreBackup")->trigger();
    GUITEST_FINISH_MODAL(expectation);

    // Newest first: the first save held the copied breakfast on the 15th too.
    const auto row = [](const QByteArray &bytes) {
        // Both backups cover the 14th and 15th, so their expected rows differ only in the byte
        // count.
        return QStringLiteral("%1 バイト|2 日|2026年12月14日|2026年12月15日").arg(bytes.size());
    };
    QCOMPARE(rows, (QStringList{row(firstSave), row(original)}));
    QCOMPARE(Backups::list(m_log).size(), 2);
    QCOMPARE(readBytes(Backups::list(m_log).at(0).path), firstSave);
    QVERIFY(m_rig->document.IsModified());
    // No path means the restored log is not tied to diary.pmr.
    QCOMPARE(m_rig->document.GetPathName(), QString());
    QCOMPARE(m_rig->document.GetTitle(), untitledTitle());
    QCOMPARE(m_rig->document.log(), fixtureLog());
    QCOMPARE(readBytes(m_log), onDisk);
    // Keeps the check above meaningful: had the saves left the file as it was, restoring over it
    // could go unnoticed.
    QVERIFY(original != onDisk);
    QVERIFY(m_rig->frame->statusBar()->currentMessage().contains(QStringLiteral("無題の記録として開きました")));
}

void TestBackups::unwritableBackupFolderNeverStopsTheSave()
{
    const QString root = Backups::defaultRoot();
    // Declared outside the branch so that the disk lasts through both saves; it also tells the end
    // of the test which case ran.
    std::optional<SmallDisk> disk;
    if (::geteuid() == 0) {
        // The administrator writes into read-only folders: a full disk instead.
        disk.emplace(root, 64 * 1024);
        if (!disk->problem().isEmpty())
            QSKIP(qPrintable(disk->problem()));
        QVERIFY(disk->fillLeaving(0));
    } else {
        QVERIFY(QDir().mkpath(root));
        // The folder can still be listed and entered, but no file can be created in it.
        QVERIFY(QFile::setPermissions(root, QFile::ReadOwner | QFile::ExeOwner));
    }

    changeAndSave();
    MealLog saved;
    // Read back from disk, because a cleared modified flag alone would not prove that the log was
    // written.
    QVERIFY(loadLog(m_log, saved).ok());
    QCOMPARE(saved, m_rig->document.log());
    const QString message = m_rig->frame->statusBar()->currentMessage();
    QVERIFY2(message.startsWith(QStringLiteral("バックアップを書き込めませんでした。")
                                + QDir::toNativeSeparators(root)),
             qPrintable(message));

    // Cleared so that any text found after the second save must come from that save; none is
    // expected, as the warning is given once.
    m_rig->frame->statusBar()->clearMessage();
    changeAndSave();
    QVERIFY(loadLog(m_log, saved).ok());
    QCOMPARE(saved, m_rig->document.log());
    QCOMPARE(m_rig->frame->statusBar()->currentMessage(), QString());
    // Gives write permission back so that the next init() and the temporary folder's removal can
    // delete the contents.
    if (!disk)
        QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A mismatch is recorded inside verifyCommands(); nothing follows it here, so the failure state
// needs no check.
void TestBackups::commandHasTextPromptAndPlace()
{
    verifyCommands(*m_rig, {{"actionRestoreBackup", "fileMenu",
                             QStringLiteral("バックアップから復元(&B)..."),
                             QStringLiteral("この記録のバックアップを無題の記録として開く")}});
}

// The QApplication is created in this main, after isolateProcess() has already redirected the
// process's folders.
QTEST_MAIN(TestBackups)
#include "test_backups.moc"
