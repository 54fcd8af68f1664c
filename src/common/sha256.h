#pragma once

// SHA-256 as data arrives, with the system's optimised code (libcrypto's, which the network
// libraries load anyway): hundreds of megabytes a second where Qt's own is a few dozen.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

class QIODevice;

class Sha256
{
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    void add(QByteArrayView data);
    // The digest of what was added, as 64 lower-case hex digits; the hash starts over.
    QString hex();

    // The digest of what a device holds from where it stands to its end, read in pieces;
    // nothing when a read failed.
    static QString ofDevice(QIODevice &device);

private:
    struct Context;
    std::unique_ptr<Context> d;
};
