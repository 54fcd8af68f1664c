#pragma once

// The FTP transport: an upload to the printer's own FTP server through libcurl, on the send
// thread. One session per request: login, PWD, a binary upload of the file under its bare name
// into the login directory (passive or active data connection), QUIT. Code 0 once the server has
// confirmed the upload, 3 when the login is refused (reply 530), 1 for anything else that ends
// the session without a confirmed upload. A step without progress for FtpStepTimeOut (15
// seconds) gives up.

#include "transport.h"

#include <QFile>

#include <memory>

class FtpTransport : public Transport
{
public:
    FtpTransport();
    ~FtpTransport() override;

    void run(const SendProperties &request, TransferContext &context) override;
    // The client's progress callback looks at the request's cancel at least once a second.
    void abort() override {}

private:
    struct Client;
    std::unique_ptr<Client> FClient; // made at the first request and kept
};
