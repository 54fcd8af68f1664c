/*
 * Frees libcrypto's state for the calling thread by stopping libcrypto there.
 */
#include "cryptothread.h"

#include <openssl/crypto.h>

namespace CryptoThread {

void release()
{
    OPENSSL_thread_stop();
}

} // namespace CryptoThread
