#pragma once

// Progress output of the command line: a bar redrawn in place on a terminal, plain lines at
// every tenth otherwise, so that logs stay short however large the file is.

#include <QElapsedTimer>
#include <QString>

#include <cstdio>

class TerminalProgress
{
public:
    explicit TerminalProgress(std::FILE *out);

    bool isTerminal() const { return FTerminal; }
    // One report: the label and done out of total (any unit).
    void update(const QString &label, qint64 done, qint64 total);
    // Ends a bar line, if one is drawn, so that the next text starts on a line of its own.
    void finishLine();
    // Prints a line of text (the program's own messages use \r\n; printed as one line break).
    void line(const QString &text);

private:
    std::FILE *FOut;
    bool FTerminal;
    bool FBarDrawn = false;
    int FLastTenth = -1;
    int FLastPercent = -1;
    QString FLastLabel;
    QElapsedTimer FSinceDraw;
};
