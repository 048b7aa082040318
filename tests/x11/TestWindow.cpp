// A Qt window for the window tests, as a person's Qt application shows one: `resizable` (an
// ordinary window), `fixed` (minimum and maximum size the same in WM_NORMAL_HINTS) or `dialog`
// (_NET_WM_WINDOW_TYPE_DIALOG). Arguments: the kind, then the title. It runs until it is ended.

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s resizable|fixed|dialog <title>\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    const char* kind = argv[1];
    std::unique_ptr<QWidget> window;
    if (std::strcmp(kind, "dialog") == 0)
        window = std::make_unique<QDialog>();
    else
        window = std::make_unique<QWidget>();
    window->setWindowTitle(QString::fromUtf8(argv[2]));
    auto* layout = new QVBoxLayout(window.get());
    layout->addWidget(new QLabel(QString::fromUtf8(argv[2])));
    if (std::strcmp(kind, "fixed") == 0)
        window->setFixedSize(420, 260);
    else
        window->resize(480, 300);
    window->show();
    return app.exec();
}
