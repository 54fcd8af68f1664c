#pragma once

// Where quorvane-cli writes: stdout carries data only (tables, JSON, a dry run's plan); status,
// progress, questions and errors go to stderr. Errors read
//   quorvane-cli: error: TARGET: TEXT (CAUSE)
//   hint: HINT
// with the program's own text as it stands and the cause and hint added where they help.
// Everything written goes through printable(): control characters from outside never reach the
// terminal as they are.

#include <QElapsedTimer>
#include <QString>

#include <cstdio>

class Console
{
public:
    enum class Verbosity
    {
        Quiet,  // errors only
        Normal, // status and progress too
        Verbose // and the steps of a transfer, with timestamps
    };

    static Console &instance();

    Verbosity verbosity() const { return FVerbosity; }
    void setVerbosity(Verbosity verbosity) { FVerbosity = verbosity; }
    bool quiet() const { return FVerbosity == Verbosity::Quiet; }
    bool verbose() const { return FVerbosity == Verbosity::Verbose; }

    // Data on stdout.
    void data(const QString &text);
    // A status line on stderr (not with --quiet).
    void status(const QString &text);
    // A line on stderr that even --quiet shows: the prepare text, a cancel.
    void notice(const QString &text);
    // A step of a transfer, with the seconds since its request began (only with --verbose).
    void step(const QString &text, qint64 microseconds);
    // An error on stderr, always.
    void error(const QString &subject, const QString &text, const QString &cause = QString(),
               const QString &hint = QString());
    // A usage error: one line and where to read more.
    void usage(const QString &text, const QString &command = QString());

    // Sizes as people read them: "512 bytes", "1.5 KiB", "3.2 MiB", "1.0 GiB".
    static QString bytes(qint64 count);

    // Text as a terminal may show it: every control character (C0 but the ones in keep, DEL,
    // C1) written as \uXXXX, so a server's or printer's text can neither move the cursor nor
    // retitle the window. The form is JSON's too, so JSON stays valid and means the same.
    static QString printable(const QString &text, QStringView keep = u"\n\t");

private:
    Verbosity FVerbosity = Verbosity::Normal;
};
