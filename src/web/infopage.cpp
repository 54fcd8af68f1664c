/*
 * Reads information pages. decode picks the text encoding from a byte-order mark. read scans each
 * line for META HTTP-EQUIV in any letter case and copies the quoted CONTENT value into every
 * Values field whose tag in the Fields table equals the quoted name. The table of member pointers
 * is shared by read and Tags::any, so a new tag needs one row here as well as a member in both
 * structs. The remaining functions interpret what was read (date, version, checksum) and shape
 * numbers and server file names for display and saving.
 */
#include "infopage.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <utility>

namespace InfoPage {

namespace {

// The text from position start up to the next double quote; empty when no quote follows
// within 1000 characters.
QString quoted(const QString &line, qsizetype start)
{
    // A start beyond the line, as when META HTTP-EQUIV ends it, gives empty.
    if (start > line.size())
        return {};
    const qsizetype end = line.indexOf(u'"', start);
    // No closing quote, or 1000 or more characters before it, gives empty, so a value is at most
    // 999 characters long.
    if (end < 0 || end - start >= 1000)
        return {};
    return line.mid(start, end - start);
}

// Upper case for the search only, letter for letter, so that positions stay those of the line
// ("ß" would become two letters).
QString asciiUpper(QString text)
{
    // Only a to z change, each to the letter 32 code points below, so the text keeps its length
    // and an index found in it is also an index into the line.
    for (QChar &c : text) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    }
    return text;
}

// Each tag and the value it fills.
const std::pair<QString Tags::*, QString Values::*> Fields[] = {
    {&Tags::productName, &Values::productName}, {&Tags::readMe, &Values::readMe},
    {&Tags::readMeExt, &Values::readMeExt},     {&Tags::fileName, &Values::fileName},
    {&Tags::fileSize, &Values::fileSize},       {&Tags::version, &Values::version},
    {&Tags::date, &Values::dateText},           {&Tags::author, &Values::author},
    {&Tags::authorEMail, &Values::authorEMail}, {&Tags::download, &Values::download},
    {&Tags::redirect, &Values::redirect},       {&Tags::runParams, &Values::runParams},
    {&Tags::sha256, &Values::sha256},
};

// The number before the first "." (all of the text without one); 0 when it is no number.
qint64 leadingNumber(const QString &version)
{
    bool ok = false;
    // From "3.13.1" section takes "3", and from "7" the whole text; "beta" or an empty part fails
    // toLongLong and counts as 0.
    const qint64 number = version.section(u'.', 0, 0).toLongLong(&ok);
    return ok ? number : 0;
}

} // namespace

bool Tags::any() const
{
    // True as soon as one tag in Fields is set; GetFileInfo refuses to read a page when it is
    // false.
    return std::any_of(std::begin(Fields), std::end(Fields),
                       [this](const auto &field) { return !(this->*field.first).isEmpty(); });
}

void Values::clearForNextPage()
{
    // Both are copied before the reset, which would empty them too; a later page without FileName
    // or FileSize then keeps the earlier page's.
    const QString keptName = fileName;
    const QString keptSize = fileSize;
    *this = Values();
    fileName = keptName;
    fileSize = keptSize;
}

QString decode(const QByteArray &body)
{
    // The mark itself is dropped before decoding; UTF-8's three-byte mark cannot be mistaken for
    // either two-byte UTF-16 mark.
    if (body.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(body.mid(3));
    if (body.startsWith("\xFF\xFE")) {
        QStringDecoder utf16(QStringDecoder::Utf16LE);
        return utf16(body.mid(2));
    }
    if (body.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(QStringDecoder::Utf16BE);
        return utf16(body.mid(2));
    }
    QStringDecoder system(QStringDecoder::System);
    return system(body);
}

void read(const QString &text, const Tags &tags, Values &values)
{
    // \r\n is tried before \n and \r, so a Windows line end splits once and leaves no empty line
    // between.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    for (const QString &line : text.split(lineBreak)) {
        // The offset found in the upper-cased copy is valid in line itself, because asciiUpper
        // keeps positions.
        const qsizetype meta = asciiUpper(line).indexOf(QLatin1String("META HTTP-EQUIV"));
        if (meta < 0)
            continue;
        // 17 skips the 15 characters of META HTTP-EQUIV and the =" after them, so <META
        // HTTP-EQUIV="FileVersion" gives the name FileVersion.
        const QString name = quoted(line, meta + 17);
        // CONTENT= is found only in capitals, as written; 9 skips it and its opening quote.
        const qsizetype content = line.indexOf(QLatin1String("CONTENT="));
        const QString value = quoted(line, content < 0 ? 8 : content + 9);
        // Every tag equal to the name (an empty tag matches an empty name).
        for (const auto &[tag, field] : Fields) {
            if (tags.*tag == name)
                values.*field = value;
        }
    }
}

std::optional<QDateTime> readDate(const QString &text)
{
    // The order of day, month and year from the user's short date format.
    const QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
    QString order;
    // Each of d, m and y counts at its first appearance in either case: "M/d/yy" gives "mdy",
    // "dd.MM.yyyy" gives "dmy".
    for (const QChar c : format) {
        const QChar part = c.toLower();
        if ((part == u'd' || part == u'm' || part == u'y') && !order.contains(part))
            order += part;
    }
    // A format lacking one of the three falls back to day, month, year.
    if (order.size() != 3)
        order = QStringLiteral("dmy");

    // Three slash-separated numbers, then optionally hours:minutes, optional seconds and an AM or
    // PM marker; anything else fails the match.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*(\d{1,4})/(\d{1,2})/(\d{1,4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?\s*(AM|PM|am|pm)?)?\s*$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    int day = 0, month = 0, year = 0;
    for (int i = 0; i < 3; ++i) {
        const int value = match.captured(i + 1).toInt();
        switch (order.at(i).unicode()) {
        case 'd':
            day = value;
            break;
        case 'm':
            month = value;
            break;
        default:
            // One or two digits put the year in the 2000s: with order "mdy", "3/7/24" is 7 March
            // 2024.
            year = match.captured(i + 1).size() <= 2 ? 2000 + value : value;
        }
    }
    const QDate date(year, month, day);
    // Parts out of range, such as month 13 or 30 February, give nothing.
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0);
    if (match.hasCaptured(4)) {
        int hour = match.captured(4).toInt();
        const QString half = match.captured(7).toUpper();
        // "5:30 PM" becomes 17:30 and "12:15 AM" 0:15; without a marker the hour stands as given.
        if (half == u"PM" && hour < 12)
            hour += 12;
        else if (half == u"AM" && hour == 12)
            hour = 0;
        // Missing seconds read as 0; an hour or minute out of range, such as 25:00, fails the
        // whole text.
        time = QTime(hour, match.captured(5).toInt(), match.captured(6).toInt());
        if (!time.isValid())
            return std::nullopt;
    }
    return QDateTime(date, time);
}

bool isNewerVersion(const QString &published, const QString &current, VersionFormat format)
{
    // As text the comparison goes by UTF-16 code unit, so "10" is not newer than "9".
    if (format == VersionFormat::SimpleString)
        return published > current;
    QString newer = published;
    QString now = current;
    // Each pass compares the leading numbers and drops them from both: "3.13.1" against "3.13"
    // ties at 3 and 13 and then returns false, while "3.14" against "3.13.2" returns true at 14 >
    // 13.
    for (;;) {
        const qint64 a = leadingNumber(newer);
        const qint64 b = leadingNumber(now);
        if (a != b)
            return a > b;
        if (!now.contains(u'.'))
            return false;
        now = now.section(u'.', 1);
        // A published version shorter than the current one runs out into empty parts, which read
        // as 0.
        newer = newer.contains(u'.') ? newer.section(u'.', 1) : QString();
    }
}

Checksum checkSha256(const QString &published, const QString &actual)
{
    // White space around the published value is ignored; actual is compared as given, in any
    // letter case.
    const QString expected = published.trimmed();
    if (expected.isEmpty())
        return Checksum::NotVerified;
    return expected.compare(actual, Qt::CaseInsensitive) == 0 ? Checksum::Verified
                                                              : Checksum::Mismatch;
}

QString thousands(qint64 number)
{
    QString digits = QString::number(number);
    // A comma goes in every three digits from the right, never before the first digit or after a
    // minus sign: 1234567 becomes "1234,567", then "1,234,567"; -1234 gives "-1,234".
    for (qsizetype at = digits.size() - 3; at > (digits.startsWith(u'-') ? 1 : 0); at -= 3)
        digits.insert(at, u',');
    return digits;
}

QString bareFileName(const QString &name)
{
    // Only what follows the last "/" and then the last "\" remains: "../x/setup.exe" and
    // "..\setup.exe" both give "setup.exe".
    QString bare = name.section(u'/', -1).section(u'\\', -1);
    // No control characters (a line break, an escape sequence), and no leading dot: the
    // server never makes a hidden file, nor "." or "..".
    bare.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    bare = bare.trimmed();
    // Dots and white space are stripped in turn until neither leads: ". .profile" becomes
    // "profile", and dots alone become empty.
    while (bare.startsWith(u'.'))
        bare = bare.mid(1).trimmed();
    return bare;
}

} // namespace InfoPage
