// The reference for the start-up benchmark: a main window and nothing else.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(792, 563);
    window.show();
    return app.exec();
}
