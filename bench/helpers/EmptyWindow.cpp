// The yardstick of bench_startup: a Qt program that shows an empty window
// of the main window's size and does nothing else. It links the same Qt
// modules as the program (see CMakeLists.txt), so that loading them costs
// both sides alike.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(812, 547);
    window.show();
    return app.exec();
}
