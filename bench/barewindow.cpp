// The start-up bench's peer: a bare Qt Widgets window with a caption, a label and a button.

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("A bare Qt window"), &window));
    layout->addWidget(new QPushButton(QStringLiteral("Close"), &window));
    window.show();
    return QApplication::exec();
}
