#pragma once

// Progress of quorvane-cli on stderr: a bar redrawn in place when stderr is a terminal (bytes,
// rate, and in the install wait the seconds left), otherwise a line at every tenth with its units,
// so that logs stay short however large the file is.

#include <QElapsedTimer>
#include <QString>

class TerminalProgress
{
public:
    TerminalProgress();

    // The file: bytes handed over out of the total.
    void transfer(qint64 sent, qint64 total);
    // The install wait: seconds left out of the whole wait.
    void waiting(int secondsLeft, int totalSeconds);
    // Ends a bar line, if one is drawn, so that the next text starts on a line of its own.
    void finishLine();

private:
    void draw(const QString &label, int percent, const QString &detail, bool end);

    bool FTerminal;
    bool FBarDrawn = false;
    QString FLastLabel;
    int FLastTenth = -1;
    QElapsedTimer FSinceDraw;
    QElapsedTimer FSinceStart;
};
