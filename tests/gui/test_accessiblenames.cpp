// Every window of the program as a screen reader sees it: each control a
// user can reach must have a name to speak, and a toolbar button's name is
// not its menu text with the shortcut after a tab.
#include "guitestsupport.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QToolButton>

using namespace GuiTest;
using namespace Qt::StringLiterals;

namespace {

const QDate kShownDay(2026, 12, 15);

bool isControl(const QAccessibleInterface *iface)
{
    switch (iface->role()) {
    case QAccessible::PushButton:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::List:
    case QAccessible::Table:
    case QAccessible::Tree:
        return true;
    default:
        return iface->state().focusable;
    }
}

// What a screen reader finds in a window.
struct Spoken
{
    // The shown controls whose name is empty or holds a tab: their class,
    // object name and name.
    QStringList unnamed;
    // The names of the shown widgets, by object name.
    QHash<QString, QString> names;
};

// How the rows below name a widget: by its object name; a toolbar's button
// by its action (actionOpenButton); else by its parent and class
// (categoryCombo/QLineEdit).
QString keyOf(const QWidget *widget)
{
    if (!widget)
        return u"(none)"_s;
    if (const auto *toolButton = qobject_cast<const QToolButton *>(widget); toolButton && toolButton->defaultAction())
        return toolButton->defaultAction()->objectName() + u"Button"_s;
    if (!widget->objectName().isEmpty())
        return widget->objectName();
    return keyOf(widget->parentWidget()) + u'/' + QLatin1String(widget->metaObject()->className());
}

// Widgets only: an item view's rows are named by their texts.
void collect(QAccessibleInterface *iface, Spoken &spoken)
{
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface *child = iface->child(i);
        if (!child || !child->object() || !child->object()->isWidgetType())
            continue;
        const auto *widget = static_cast<const QWidget *>(child->object());
        if (!widget->isVisible())
            continue;
        const QString name = child->text(QAccessible::Name);
        if (isControl(child) && (name.trimmed().isEmpty() || name.contains(u'\t'))) {
            spoken.unnamed.append(QStringLiteral("%1 \"%2\" in %3 named \"%4\"")
                                      .arg(QLatin1String(widget->metaObject()->className()),
                                           widget->objectName(), keyOf(widget->parentWidget()), name));
        }
        spoken.names.insert(keyOf(widget), name);
        collect(child, spoken);
    }
}

Spoken spokenIn(QWidget *window)
{
    Spoken spoken;
    collect(QAccessible::queryAccessibleInterface(window), spoken);
    return spoken;
}

} // namespace

class TestAccessibleNames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void everyControlHasAName_data();
    void everyControlHasAName();

private:
    // Triggers action, then in each of dialogs (modal, one opened from the
    // other by clicking the button of the same place in buttons) walks the
    // last one.
    void walkDialogs(const QString &action, const QStringList &dialogs, const QStringList &buttons,
                     Spoken &spoken);

    QTemporaryDir m_dir;
    QString m_catalogDir;
    std::unique_ptr<SettingsSandbox> m_settings;
    std::unique_ptr<MainWindowRig> m_rig;
};

void TestAccessibleNames::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_catalogDir = m_dir.filePath(QStringLiteral("catalog"));
    QVERIFY(QDir().mkpath(m_catalogDir));
    QVERIFY(writeCatalog(m_catalogDir));
    m_settings = std::make_unique<SettingsSandbox>();
}

void TestAccessibleNames::init()
{
    m_rig = std::make_unique<MainWindowRig>(kShownDay, m_catalogDir);
    QVERIFY(m_rig->catalogLoaded);
    QVERIFY(m_rig->showActive());
}

void TestAccessibleNames::cleanup()
{
    m_rig.reset();
}

void TestAccessibleNames::walkDialogs(const QString &action, const QStringList &dialogs,
                                      const QStringList &buttons, Spoken &spoken)
{
    std::function<void(QWidget *, qsizetype)> walk = [&](QWidget *dialog, qsizetype depth) {
        if (depth + 1 == dialogs.size()) {
            spoken = spokenIn(dialog);
        } else {
            ModalExpectation inner(dialogs[depth + 1], [&](QWidget *next) { walk(next, depth + 1); });
            auto *button = dialog->findChild<QPushButton *>(buttons[depth]);
            QVERIFY2(button, qPrintable(buttons[depth]));
            button->click();
            GUITEST_FINISH_MODAL(inner);
        }
        qobject_cast<QDialog *>(dialog)->reject();
    };
    ModalExpectation outer(dialogs.first(), [&](QWidget *dialog) { walk(dialog, 0); });
    m_rig->action(action.toLatin1().constData())->trigger();
    GUITEST_FINISH_MODAL(outer);
}

void TestAccessibleNames::everyControlHasAName_data()
{
    QTest::addColumn<QString>("action");
    // The modal dialogs on the way, the last one walked; none for a window.
    QTest::addColumn<QStringList>("dialogs");
    // The buttons that open each next dialog.
    QTest::addColumn<QStringList>("buttons");
    // Names the walked window must give, as objectName=name.
    QTest::addColumn<QStringList>("names");
    const QStringList none;
    QTest::newRow("main window and toolbar")
        << QString() << none << none
        << QStringList{u"breakfastList=朝食"_s, u"lunchList=昼食"_s, u"dinnerList=夕食"_s,
                       u"actionOpenButton=開く"_s, u"actionSaveButton=上書き保存"_s,
                       u"actionInputButton=入力"_s, u"actionPrevDayButton=前の日"_s,
                       u"actionNextDayButton=次の日"_s, u"actionQuickAddButton=クイック入力"_s,
                       u"actionOverviewButton=集計"_s};
    QTest::newRow("入力")
        << u"actionInput"_s << QStringList{u"inputDialog"_s} << none
        << QStringList{u"itemEdit=選んだ食品"_s, u"pickButton=食品を選ぶ"_s,
                       u"addBreakfastButton=朝食に追加"_s, u"addLunchButton=昼食に追加"_s,
                       u"addDinnerButton=夕食に追加"_s, u"deleteBreakfastButton=朝食から削除"_s,
                       u"deleteLunchButton=昼食から削除"_s, u"deleteDinnerButton=夕食から削除"_s,
                       u"breakfastList=朝食"_s, u"lunchList=昼食"_s, u"dinnerList=夕食"_s};
    QTest::newRow("食品を選ぶ") << u"actionInput"_s
                               << QStringList{u"inputDialog"_s, u"selectItemDialog"_s}
                               << QStringList{u"pickButton"_s}
                               << QStringList{u"categoryCombo/QLineEdit=分類"_s, u"itemList=食品"_s};
    QTest::newRow("クイック入力")
        << u"actionQuickAdd"_s << QStringList{u"quickAddDialog"_s} << none
        << QStringList{u"quickAddQuery=食品名"_s, u"quickAddResults=候補"_s,
                       u"quickAddAdded=この日に追加したもの"_s};
    QTest::newRow("日付を指定") << u"actionGoToDate"_s << QStringList{u"goToDateDialog"_s} << none
                                << none;
    QTest::newRow("集計") << u"actionOverview"_s << none << none
                          << QStringList{u"fromEdit=期間の始め"_s, u"toEdit=期間の終わり"_s,
                                         u"previousRangeButton=前の期間"_s,
                                         u"nextRangeButton=次の期間"_s};
    QTest::newRow("食品の登録と編集") << u"actionFoodEditor"_s << QStringList{u"foodEditorDialog"_s}
                                      << none << QStringList{u"foodTable0=主食"_s};
    QTest::newRow("食品の追加") << u"actionFoodEditor"_s
                                << QStringList{u"foodEditorDialog"_s, u"foodDialog"_s}
                                << QStringList{u"addButton"_s} << none;
    QTest::newRow("設定") << u"actionSettings"_s << QStringList{u"settingsDialog"_s} << none
                          << QStringList{u"proteinHighSpin=たんぱく質の上限 (%)"_s};
    QTest::newRow("バックアップから復元") << u"actionRestoreBackup"_s
                                          << QStringList{u"backupDialog"_s} << none << none;
    QTest::newRow("CSV の期間") << u"actionExportCsv"_s << QStringList{u"rangeDialog"_s} << none
                                << none;
    QTest::newRow("バージョン情報") << u"actionAbout"_s << QStringList{u"aboutDialog"_s} << none
                                    << none;
}

void TestAccessibleNames::everyControlHasAName()
{
    QFETCH(QString, action);
    QFETCH(QStringList, dialogs);
    QFETCH(QStringList, buttons);
    QFETCH(QStringList, names);
    Spoken spoken;
    if (action.isEmpty()) {
        spoken = spokenIn(m_rig->frame.get());
    } else if (dialogs.isEmpty()) {
        m_rig->action(action.toLatin1().constData())->trigger();
        // The one window the command opens, besides the main window.
        QWidget *window = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && widget->isWindow() && widget != m_rig->frame.get())
                window = widget;
        }
        QVERIFY(window);
        spoken = spokenIn(window);
        window->close();
    } else {
        walkDialogs(action, dialogs, buttons, spoken);
        if (QTest::currentTestFailed())
            return;
    }
    QVERIFY2(spoken.unnamed.isEmpty(), qPrintable(spoken.unnamed.join(u'\n')));
    for (const QString &name : std::as_const(names)) {
        const QString objectName = name.section(u'=', 0, 0);
        QCOMPARE(objectName + u'=' + spoken.names.value(objectName, u"(not shown)"_s), name);
    }
}

QTEST_MAIN(TestAccessibleNames)
#include "test_accessiblenames.moc"
