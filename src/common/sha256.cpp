/*
 * Computes SHA-256 incrementally through libcrypto's EVP interface. The context is held behind a
 * pointer, so the header needs no OpenSSL types.
 */
#include "sha256.h"

#include <QIODevice>

#include <openssl/evp.h>

struct Sha256::Context
{
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(context); }
};

Sha256::Sha256()
    : d(std::make_unique<Context>())
{
    EVP_DigestInit_ex(d->context, EVP_sha256(), nullptr);
}

Sha256::~Sha256() = default;

void Sha256::add(QByteArrayView data)
{
    EVP_DigestUpdate(d->context, data.data(), size_t(data.size()));
}

QString Sha256::hex()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(d->context, digest, &length);
    // Reinitialising after the final step lets the same object hash new data from scratch.
    EVP_DigestInit_ex(d->context, EVP_sha256(), nullptr);
    return QString::fromLatin1(
        QByteArray::fromRawData(reinterpret_cast<const char *>(digest), qsizetype(length)).toHex());
}

QString Sha256::ofDevice(QIODevice &device)
{
    Sha256 hash;
    QByteArray piece(1024 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 got = device.read(piece.data(), piece.size());
        // An empty string marks a failed read, distinct from any 64-digit digest.
        if (got < 0)
            return QString();
        // A read of zero bytes is the device's end.
        if (got == 0)
            break;
        hash.add(QByteArrayView(piece.constData(), got));
    }
    return hash.hex();
}
