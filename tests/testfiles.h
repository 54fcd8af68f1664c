#pragma once

// Files the tests send: written whole, or the test stops at once.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

inline QString writeTestFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}
