/*
 * Draws the progress of sends and downloads on stderr through one draw step. At a terminal, a
 * 24-character bar is rewritten in place at most every 100 ms. Elsewhere, a new line is printed
 * only when the label or the tenth of the percentage changes. finishLine ends a drawn bar and
 * resets the state, so that the next draw always prints.
 */
#include "terminalprogress.h"

#include "console.h"
#include "terminal.h"
#include "translation/tr.h"
#include "workflow/updateworkflow.h"

#include <cstdio>

namespace {
constexpr int BarWidth = 24;
constexpr qint64 RedrawIntervalMs = 100;
} // namespace

TerminalProgress::TerminalProgress()
    : FTerminal(Terminal::stderrIsTerminal())
{}

void TerminalProgress::transfer(qint64 sent, qint64 total)
{
    if (!FSinceStart.isValid())
        FSinceStart.start();
    // A total of zero or less counts as done. For example, 512 of 2048 bytes gives 25.
    const int percent = total > 0 ? int(sent * 100 / total) : 100;
    QString detail = Console::bytes(sent) + QStringLiteral(" of ") + Console::bytes(total);
    const qint64 ms = FSinceStart.elapsed();
    // The rate appears only at a terminal and after 200 ms: for example, 1,000,000 bytes in 500 ms
    // shows 2,000,000 per second.
    if (FTerminal && ms > 200)
        detail += QStringLiteral(", ") + Console::bytes(sent * 1000 / ms) + QStringLiteral("/s");
    // Reaching the total marks the end, which forces the last redraw.
    draw(Workflow::transferringText(), percent, detail, sent >= total);
}

void TerminalProgress::waiting(int secondsLeft, int totalSeconds)
{
    const int total = qMax(1, totalSeconds);
    // For example, 45 of 60 seconds left gives 25 percent. A zero total is raised to 1 so the
    // division holds.
    const int percent = qBound(0, (total - secondsLeft) * 100 / total, 100);
    const QString detail = secondsLeft == 1 ? Texts::tr("1 second left")
                                            : Texts::tr("%1 seconds left").arg(secondsLeft);
    draw(Texts::tr("Waiting to update..."), percent, detail, secondsLeft <= 0);
}

void TerminalProgress::draw(const QString &label, int percent, const QString &detail, bool end)
{
    if (Console::instance().quiet())
        return;
    if (FTerminal) {
        // At most ten times a second, and always at the end.
        if (label == FLastLabel && FSinceDraw.isValid() && !end &&
            FSinceDraw.elapsed() < RedrawIntervalMs)
            return;
        // For example, 50 percent fills 12 of the 24 places.
        const int filled = percent * BarWidth / 100;
        const QString bar =
            QString(filled, QLatin1Char('#')) + QString(BarWidth - filled, QLatin1Char('-'));
        std::fprintf(stderr, "\r\033[K%s [%s] %3d%%  %s",
                     qUtf8Printable(Console::printable(label, u"")), qUtf8Printable(bar), percent,
                     qUtf8Printable(Console::printable(detail, u"")));
        std::fflush(stderr);
        FBarDrawn = true;
        FSinceDraw.start();
    } else {
        const int tenth = percent / 10;
        // For example, 37 and 39 percent share the tenth 3, so only the first of them is printed.
        if (label == FLastLabel && tenth == FLastTenth)
            return;
        std::fprintf(stderr, "%s %d%% (%s)\n", qUtf8Printable(Console::printable(label, u"")),
                     percent, qUtf8Printable(Console::printable(detail, u"")));
        std::fflush(stderr);
        FLastTenth = tenth;
    }
    FLastLabel = label;
}

void TerminalProgress::finishLine()
{
    if (FBarDrawn) {
        std::fputc('\n', stderr);
        std::fflush(stderr);
        FBarDrawn = false;
    }
    FLastLabel.clear();
    FLastTenth = -1;
}
