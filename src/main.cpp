#include <QApplication>
#include <QLocale>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QMainWindow w;
    w.setWindowTitle(QString::fromUtf8("Торгаль"));
    w.showMaximized();
    return app.exec();
}
