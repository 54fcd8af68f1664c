#include "terminalprogress.h"

#include "translation/tr.h"

#include <unistd.h>

namespace {
constexpr int BarWidth = 30;
constexpr qint64 RedrawIntervalMs = 100;
} // namespace

TerminalProgress::TerminalProgress(std::FILE *out)
    : FOut(out)
    , FTerminal(isatty(fileno(out)) == 1)
{}

void TerminalProgress::update(const QString &label, qint64 done, qint64 total)
{
    const int percent = total > 0 ? int(done * 100 / total) : 100;
    if (FTerminal) {
        // Redraw when the percentage changes, at most ten times a second, and always at the end.
        const bool end = done >= total;
        if (label == FLastLabel && percent == FLastPercent && !end)
            return;
        if (label == FLastLabel && FSinceDraw.isValid() && !end &&
            FSinceDraw.elapsed() < RedrawIntervalMs)
            return;
        const int filled = percent * BarWidth / 100;
        const QString bar =
            QString(filled, QLatin1Char('#')) + QString(BarWidth - filled, QLatin1Char('-'));
        std::fprintf(FOut, "\r%s [%s] %3d%%", qUtf8Printable(label), qUtf8Printable(bar), percent);
        std::fflush(FOut);
        FBarDrawn = true;
        FLastPercent = percent;
        FSinceDraw.start();
    } else {
        const int tenth = percent / 10;
        if (label == FLastLabel && tenth == FLastTenth)
            return;
        std::fprintf(FOut, "%s %d%% (%lld of %lld)\n", qUtf8Printable(label), percent,
                     static_cast<long long>(done), static_cast<long long>(total));
        std::fflush(FOut);
        FLastTenth = tenth;
    }
    FLastLabel = label;
}

void TerminalProgress::finishLine()
{
    if (FBarDrawn) {
        std::fputc('\n', FOut);
        FBarDrawn = false;
    }
}

void TerminalProgress::line(const QString &text)
{
    finishLine();
    std::fprintf(FOut, "%s\n", qUtf8Printable(Texts::forDisplay(text)));
    std::fflush(FOut);
    FLastLabel.clear();
    FLastTenth = -1;
    FLastPercent = -1;
}
