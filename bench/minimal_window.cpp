// The yardstick of bench/startup.sh: a bare main window with a menu and a
// text area, started the way the program starts.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("minimal"));
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    file->addAction(QStringLiteral("終了(&X)"), &window, &QWidget::close);
    window.setCentralWidget(new QPlainTextEdit(&window));
    window.setGeometry(100, 100, 650, 450);
    window.show();
    return QApplication::exec();
}
