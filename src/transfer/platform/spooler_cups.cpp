// The print spooler of a Unix system: CUPS, reached at the server that the user's CUPS settings
// (or CUPS_SERVER) name. A printer's driver is its make and model, its port its device URI;
// offline means the reason "offline-report" or a queue that accepts no jobs, paused a stopped
// queue. Jobs are streamed over a connection of their own, so that one can be dropped mid-way,
// and are created held ("job-hold-until" indefinite): the job is released only once its document
// is whole, so a job whose upload broke off never prints, even when the server restarts.

#include "transfer/spooler.h"
#include "translation/tr.h"

#include "cupslibrary.h"

#include <QByteArray>

#include <cstring>

#include <sys/socket.h>

namespace {

constexpr int ConnectTimeOutMs = 5000;

// The library's functions, once connectToServer() has loaded it: everything else is reached only
// through a connection.
const CupsLibrary &cups()
{
    return *SystemLibrary::get<CupsLibrary>();
}

http_t *connectToServer(QString *error)
{
    QString why;
    if (!SystemLibrary::get<CupsLibrary>(&why)) {
        if (error)
            *error = Texts::tr("the print spooler's library cannot be loaded (%1); it needs the "
                               "CUPS client library")
                         .arg(why);
        return nullptr;
    }
    http_t *http = cups().httpConnect2(cups().cupsServer(), cups().ippPort(), nullptr, AF_UNSPEC,
                                       cups().cupsEncryption(), 1, ConnectTimeOutMs, nullptr);
    if (!http && error)
        *error = QStringLiteral("%1: %2").arg(QString::fromUtf8(cups().cupsServer()),
                                              QString::fromUtf8(cups().cupsLastErrorString()));
    return http;
}

QString lastError()
{
    return QString::fromUtf8(cups().cupsLastErrorString());
}

// Why a document step failed: a connection that broke off, or the spooler's words; a step can
// fail without an error of its own (the last error then belongs to an earlier request that went
// well).
QString documentError(http_t *http)
{
    if (const int error = http ? cups().httpError(http) : 0)
        return Texts::tr("the connection to the print spooler broke off (%1)")
            .arg(QString::fromLocal8Bit(std::strerror(error)));
    return cups().cupsLastError() >= IPP_STATUS_REDIRECTION_OTHER_SITE
               ? lastError()
               : QStringLiteral("the print spooler took no more data");
}

// The resource and URI of a queue on the server.
QByteArray printerUri(const QString &name)
{
    char uri[HTTP_MAX_URI];
    cups().httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                            "/printers/%s", name.toUtf8().constData());
    return QByteArray(uri);
}

struct IppDeleter
{
    void operator()(ipp_t *ipp) const { cups().ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDeleter>;

bool failed(ipp_status_t status)
{
    return status > IPP_STATUS_OK_CONFLICTING;
}

class CupsJob : public SpoolerJob
{
public:
    CupsJob(http_t *http, QByteArray printer, QByteArray document, int jobId)
        : FHttp(http)
        , FPrinter(std::move(printer))
        , FDocument(std::move(document))
        , FJobId(jobId)
    {}

    ~CupsJob() override
    {
        if (!FFinished)
            cancel(); // or it stays held
        if (FHttp)
            cups().httpClose(FHttp);
    }

    bool startPage() override
    {
        if (cups().cupsStartDocument(FHttp, FPrinter.constData(), FJobId, FDocument.constData(),
                                     CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE) {
            FError = documentError(FHttp);
            return false;
        }
        FStreaming = true;
        return true;
    }

    bool write(const char *bytes, qint64 count) override
    {
        if (!FStreaming || FFinished)
            return false;
        // In blocks, so that an answer of the server (a refusal) is seen between them.
        constexpr qint64 Block = 1024 * 1024;
        for (qint64 done = 0; done < count;) {
            const qint64 n = qMin(Block, count - done);
            if (cups().cupsWriteRequestData(FHttp, bytes + done, size_t(n)) !=
                HTTP_STATUS_CONTINUE) {
                FError = documentError(FHttp);
                FStreaming = false;
                return false;
            }
            done += n;
        }
        return true;
    }

    bool finish() override
    {
        if (!FStreaming || FFinished)
            return false;
        FStreaming = false;
        if (failed(cups().cupsFinishDocument(FHttp, FPrinter.constData()))) {
            FError = documentError(FHttp);
            return false;
        }
        // The document is whole: now the job may go to the printer.
        ipp_t *request = cups().ippNewRequest(IPP_OP_RELEASE_JOB);
        const QByteArray uri = printerUri(QString::fromUtf8(FPrinter));
        cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                            uri.constData());
        cups().ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", FJobId);
        cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name",
                            nullptr, cups().cupsUser());
        cups().ippDelete(cups().cupsDoRequest(FHttp, request, "/jobs/"));
        if (failed(cups().cupsLastError())) {
            FError = Texts::tr("the print spooler did not release the job: %1").arg(lastError());
            return false;
        }
        FFinished = true;
        return true;
    }

    bool cancel() override
    {
        if (FFinished || FCancelled)
            return true;
        // The document stream is dropped with its connection; the job is cancelled over a new
        // one (the old one may be in the middle of a request).
        if (FHttp) {
            cups().httpClose(FHttp);
            FHttp = nullptr;
        }
        if (http_t *control = connectToServer(nullptr)) {
            FCancelled =
                cups().cupsCancelJob2(control, FPrinter.constData(), FJobId, 0) == IPP_STATUS_OK ||
                cups().cupsLastError() == IPP_STATUS_ERROR_NOT_POSSIBLE; // over already
            cups().httpClose(control);
        }
        return FCancelled;
    }

    QString name() const override
    {
        return QStringLiteral("%1-%2").arg(QString::fromUtf8(FPrinter)).arg(FJobId);
    }

    QString errorString() const override { return FError; }

private:
    http_t *FHttp;
    QByteArray FPrinter;
    QByteArray FDocument;
    int FJobId;
    bool FStreaming = false;
    bool FFinished = false;
    bool FCancelled = false;
    QString FError;
};

class CupsSpooler : public Spooler
{
public:
    ~CupsSpooler() override
    {
        if (FHttp)
            cups().httpClose(FHttp);
    }

    std::optional<QStringList> printerNames(QString *error) override
    {
        if (!connected(error))
            return std::nullopt;
        ipp_t *request = cups().ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
        cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                            nullptr, "printer-name");
        const Ipp response(cups().cupsDoRequest(FHttp, request, "/"));
        const ipp_status_t status = cups().cupsLastError();
        if (status == IPP_STATUS_ERROR_NOT_FOUND)
            return QStringList(); // a spooler without printers
        if (!response || failed(status)) {
            if (error)
                *error = lastError();
            return std::nullopt;
        }
        QStringList names;
        for (ipp_attribute_t *a = cups().ippFirstAttribute(response.get()); a;
             a = cups().ippNextAttribute(response.get())) {
            if (cups().ippGetGroupTag(a) == IPP_TAG_PRINTER && cups().ippGetName(a) &&
                qstrcmp(cups().ippGetName(a), "printer-name") == 0)
                names << QString::fromUtf8(cups().ippGetString(a, 0, nullptr));
        }
        return names;
    }

    Lookup printer(const QString &name, SpoolerPrinter &info, QString *error) override
    {
        if (!connected(error))
            return Lookup::Unreachable;
        static const char *const wanted[] = {
            "printer-name",  "printer-make-and-model", "device-uri",
            "printer-state", "printer-state-reasons",  "printer-is-accepting-jobs"};
        ipp_t *request = cups().ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
        const QByteArray uri = printerUri(name);
        cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                            uri.constData());
        cups().ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                             int(std::size(wanted)), nullptr, wanted);
        const Ipp response(cups().cupsDoRequest(FHttp, request, "/"));
        const ipp_status_t status = cups().cupsLastError();
        if (!response || failed(status)) {
            if (error)
                *error = lastError();
            if (!response && status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE)
                return Lookup::Unreachable;
            return status == IPP_STATUS_ERROR_NOT_FOUND || status == IPP_STATUS_ERROR_FORBIDDEN ||
                           status == IPP_STATUS_ERROR_NOT_AUTHORIZED
                       ? Lookup::CannotOpen
                       : Lookup::CannotRead;
        }
        info = SpoolerPrinter();
        info.name = name;
        const auto text = [&](const char *attribute) {
            ipp_attribute_t *a = cups().ippFindAttribute(response.get(), attribute, IPP_TAG_ZERO);
            return a ? QString::fromUtf8(cups().ippGetString(a, 0, nullptr)) : QString();
        };
        info.driver = text("printer-make-and-model");
        info.port = text("device-uri");
        if (ipp_attribute_t *a =
                cups().ippFindAttribute(response.get(), "printer-state", IPP_TAG_ENUM))
            info.paused = cups().ippGetInteger(a, 0) == IPP_PSTATE_STOPPED;
        if (ipp_attribute_t *a = cups().ippFindAttribute(
                response.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
            info.offline = !cups().ippGetBoolean(a, 0);
        if (ipp_attribute_t *a =
                cups().ippFindAttribute(response.get(), "printer-state-reasons", IPP_TAG_KEYWORD)) {
            for (int i = 0; i < cups().ippGetCount(a); ++i) {
                const QByteArray reason(cups().ippGetString(a, i, nullptr));
                // "offline-report", or the same reason as a warning or error
                if (reason == "offline" || reason.startsWith("offline-"))
                    info.offline = true;
            }
        }
        return Lookup::Found;
    }

    bool isUsbPort(const QString &port) const override
    {
        return port.startsWith(QLatin1String("usb:"));
    }

    std::unique_ptr<SpoolerJob> startJob(const QString &printer, const QString &document,
                                         QString *error) override
    {
        http_t *http = connectToServer(error);
        if (!http)
            return nullptr;
        const QByteArray name = printer.toUtf8();
        const QByteArray title = document.toUtf8();
        cups_option_t *options = nullptr;
        const int count = cups().cupsAddOption("job-hold-until", "indefinite", 0, &options);
        const int jobId =
            cups().cupsCreateJob(http, name.constData(), title.constData(), count, options);
        cups().cupsFreeOptions(count, options);
        if (jobId <= 0) {
            if (error)
                *error = lastError();
            cups().httpClose(http);
            return nullptr;
        }
        return std::make_unique<CupsJob>(http, name, title, jobId);
    }

private:
    bool connected(QString *error)
    {
        if (!FHttp)
            FHttp = connectToServer(error);
        return FHttp != nullptr;
    }

    http_t *FHttp = nullptr;
};

} // namespace

std::unique_ptr<Spooler> systemSpooler()
{
    return std::make_unique<CupsSpooler>();
}
