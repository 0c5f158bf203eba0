// The windows with a larger system font (QT_FONT_DPI=144, as a desktop set
// to a 150 % font gives it): the day's lists are drawn whole, frames and
// scroll bars included, inside the window, and the overview's chart has
// room for its texts. At the usual font the windows keep their sizes
// (test_mainwindow, test_overviewwindow).
#include "guitestsupport.h"
#include "mainframe.h"
#include "overviewwindow.h"
#include "pomariapp.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QImage>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>

using namespace GuiTest;

class TestLargeFont : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void dayListsAreDrawnWhole_data();
    void dayListsAreDrawnWhole();
    void overviewChartTextsAreWhole();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<SettingsSandbox> m_settings;
};

void TestLargeFont::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(writeCatalog(m_dir.path()));
    m_settings = std::make_unique<SettingsSandbox>();
}

void TestLargeFont::dayListsAreDrawnWhole_data()
{
    QTest::addColumn<QString>("list");
    for (const char *list : {"breakfastList", "lunchList", "dinnerList"})
        QTest::newRow(list) << QString::fromLatin1(list);
}

void TestLargeFont::dayListsAreDrawnWhole()
{
    QFETCH(QString, list);
    MainWindowRig rig(QDate(2026, 12, 15), m_dir.path());
    QVERIFY(rig.showActive());
    auto *box = rig.view->findChild<QListWidget *>(list);
    QVERIFY(box);
    QWidget *central = rig.frame->centralWidget();
    const QRect shown(box->mapTo(central, QPoint(0, 0)), box->size());
    QVERIFY2(central->rect().contains(shown), qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 in %6x%7")
                                                             .arg(list).arg(shown.x()).arg(shown.y())
                                                             .arg(shown.width()).arg(shown.height())
                                                             .arg(central->width()).arg(central->height())));
    const auto *scroller = qobject_cast<QScrollArea *>(central);
    QVERIFY(!scroller->horizontalScrollBar()->isVisible() && !scroller->verticalScrollBar()->isVisible());

    // The frame's line is one colour all round: its right and top edges,
    // where the scroll bar ends, are drawn as its left edge is.
    const QImage image = rig.frame->grab().toImage();
    const qreal scale = image.devicePixelRatio();
    const QRect frame(box->mapTo(rig.frame.get(), QPoint(0, 0)), box->size());
    const auto pixel = [&](qreal x, qreal y) {
        return image.pixelColor(QPoint(int(x * scale), int(y * scale)));
    };
    const qreal middle = frame.top() + frame.height() / 2.0;
    const QColor line = pixel(frame.left(), middle);
    QCOMPARE(pixel(frame.left() + frame.width() - 1 / scale, middle), line);
    QCOMPARE(pixel(frame.left() + frame.width() / 2.0, frame.top()), line);
}

void TestLargeFont::overviewChartTextsAreWhole()
{
    MainWindowRig rig(QDate(2026, 12, 15), m_dir.path());
    QVERIFY(rig.showActive());
    rig.action("actionOverview")->trigger();
    OverviewWindow *window = rig.frame->overviewWindow();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QApplication::processEvents();
    const auto *view = window->findChild<QChartView *>(QStringLiteral("overviewChartView"));
    QVERIFY(view);
    // The chart elides an axis's title and labels that its height leaves
    // no room for.
    QStringList texts;
    for (const QGraphicsItem *item : view->chart()->scene()->items()) {
        const auto *text = qgraphicsitem_cast<const QGraphicsTextItem *>(item);
        if (text && text->isVisible())
            texts.append(text->toPlainText());
    }
    QVERIFY(texts.contains(QStringLiteral("日付")));
    for (const QString &text : texts)
        QVERIFY2(!text.contains(QStringLiteral("...")) && !text.contains(u'…'), qPrintable(texts.join(u'|')));
}

int main(int argc, char *argv[])
{
    qputenv("QT_FONT_DPI", "144");
    CPomariApp::chooseScaling();
    QApplication app(argc, argv);
    TestLargeFont test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_largefont.moc"
