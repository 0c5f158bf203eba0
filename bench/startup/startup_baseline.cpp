// startup_baseline: the least a Qt Widgets desktop program shows, for
// startup_bench to compare the real program's start-up with: a bare
// QMainWindow of the same fixed size with two menus, a tool bar and a
// status bar. It carries no timing code: startup_bench preloads the same
// paintprobe library into it and into the real program, which ends the
// process right after the first painted frame. Run by hand, it simply
// stays open like any program.

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("startup_baseline"));
    window.setFixedSize(600, 360);
    window.setCentralWidget(new QWidget(&window));

    QStyle *style = window.style();
    auto *openAction = new QAction(style->standardIcon(QStyle::SP_DialogOpenButton),
                                   QStringLiteral("&Open..."), &window);
    auto *saveAction = new QAction(style->standardIcon(QStyle::SP_DialogSaveButton),
                                   QStringLiteral("&Save"), &window);
    auto *backAction = new QAction(style->standardIcon(QStyle::SP_ArrowBack),
                                   QStringLiteral("&Back"), &window);
    auto *forwardAction = new QAction(style->standardIcon(QStyle::SP_ArrowForward),
                                      QStringLiteral("&Forward"), &window);
    auto *quitAction = new QAction(QStringLiteral("E&xit"), &window);
    auto *aboutAction = new QAction(QStringLiteral("&About..."), &window);
    QObject::connect(quitAction, &QAction::triggered, &window, &QWidget::close);

    QMenu *fileMenu = window.menuBar()->addMenu(QStringLiteral("&File"));
    fileMenu->addAction(openAction);
    fileMenu->addAction(saveAction);
    fileMenu->addSeparator();
    fileMenu->addAction(quitAction);
    QMenu *helpMenu = window.menuBar()->addMenu(QStringLiteral("&Help"));
    helpMenu->addAction(aboutAction);

    QToolBar *toolBar = window.addToolBar(QStringLiteral("Tools"));
    toolBar->addAction(openAction);
    toolBar->addAction(saveAction);
    toolBar->addSeparator();
    toolBar->addAction(backAction);
    toolBar->addAction(forwardAction);

    window.statusBar()->addWidget(new QLabel(QStringLiteral("Ready")), 1);

    window.show();
    return QApplication::exec();
}
