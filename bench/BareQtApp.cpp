// The reference for the app's start: a bare Qt Widgets application that, once its event loop runs,
// renames a file into place (argument 1) and then idles until it is ended.

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    const std::string ready = argv[1];
    QTimer::singleShot(0, [ready] {
        const std::string temp = ready + ".tmp";
        if (std::FILE* f = std::fopen(temp.c_str(), "w")) {
            std::fclose(f);
            std::rename(temp.c_str(), ready.c_str());
        }
    });
    return QApplication::exec();
}
