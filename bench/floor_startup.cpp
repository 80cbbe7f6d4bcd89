// Start-up floor: a bare QApplication, QMainWindow and QTextBrowser showing a chapter
// document, the least that showing a chapter at start needs. bench/run loads the start-up
// probe plugin into it exactly as into the program, and times both alike.
//
//   QT_PLUGIN_PATH=<build>/probe QT_QPA_GENERIC_PLUGINS=viravedadprobe
//   floor_startup CHAPTER.html FONT.ttf

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QMainWindow>
#include <QTextBrowser>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: floor_startup CHAPTER.html FONT.ttf\n");
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "floor_startup: cannot read %s\n", argv[1]);
        return 1;
    }
    // The document asks for the reading font, as the program's does.
    QFontDatabase::addApplicationFont(QString::fromLocal8Bit(argv[2]));
    QMainWindow window;
    auto* browser = new QTextBrowser;
    browser->setHtml(QString::fromUtf8(file.readAll()));
    window.setCentralWidget(browser);
    window.resize(1100, 760);
    window.show();
    return app.exec();
}
