// The command-line start-up bench's peer: a trivial Qt console program that prints a few lines.

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    for (int i = 0; i < 30; ++i)
        out << "Printer model " << i << '\n';
    return 0;
}
