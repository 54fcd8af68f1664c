#include "inifile.h"

#include "common/filelock.h"
#include "common/regularfile.h"
#include "common/replacementfile.h"
#include "translation/filetexts.h"
#include "translation/tr.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <memory>
#include <optional>

#define SI_NO_CONVERSION
#include <SimpleIni.h>

struct IniFile::Data
{
    CSimpleIniA ini{true /* UTF-8 */, false /* no multi-key */, false /* no multi-line */};
    // The values written since the last load or save, the same way: what save() puts over the
    // file as it is then.
    CSimpleIniA changes{true, false, false};
};

namespace {

// Text as a settings file holds it: valid UTF-8 without NUL bytes or control characters other
// than tabs and line ends, and a byte-order mark only at the start. The INI reader takes anything,
// so this is what tells a settings file from binary data.
bool isText(const QByteArray &data)
{
    const bool controls = std::any_of(data.begin(), data.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 && u != '\t' && u != '\n' && u != '\r';
    });
    // A byte-order mark belongs at the start only: elsewhere it would begin a key that the next
    // save writes at the start of the file, where it is read as a mark.
    if (controls || data.indexOf("\xEF\xBB\xBF", 1) >= 0)
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(data); // hasError() tells after the decoding
    return !utf8.hasError();
}

// A value that stays one line of the file and keeps it text: no control character but tabs, no
// byte-order mark.
bool fitsOneLine(const QString &value)
{
    return std::none_of(value.begin(), value.end(), [](QChar c) {
        return (c.unicode() < 0x20 && c != u'\t') || c == QChar::ByteOrderMark;
    });
}

// The file a name stands for: a symbolic link's target (a settings file linked from elsewhere
// stays a link), else the name.
QString resolved(const QString &fileName)
{
    QString name = fileName;
    for (int links = 0; links < 40 && QFileInfo(name).isSymLink(); ++links)
        name = QFileInfo(name).symLinkTarget();
    return name;
}

// Saves of several programs (two windows, a window and quorvane-cli) one after the other, and no
// clearing of leftovers while one saves.
FileLock lockFor(const QString &fileName, int waitMs, FileLock::Creation creation)
{
    return FileLock(fileName + QLatin1String(".lock"), waitMs, creation);
}

// Reads the text of a settings file into ini; why not when it is none.
std::optional<QString> parse(const QByteArray &data, CSimpleIniA &ini)
{
    ini.Reset();
    if (data.size() > IniFile::MaxFileSize)
        return Texts::tr("larger than a settings file can be");
    if (!isText(data) || ini.LoadData(data.constData(), size_t(data.size())) < 0) {
        ini.Reset();
        return Texts::tr("not a settings file");
    }
    return std::nullopt;
}

// Reads fileName into ini: an empty store when there is no file; why not when it exists but is no
// settings file.
std::optional<QString> read(const QString &fileName, CSimpleIniA &ini)
{
    ini.Reset();
    if (!QFileInfo(fileName).exists() && !QFileInfo(fileName).isSymLink())
        return std::nullopt;
    QFile file;
    if (const auto problem = RegularFile::open(file, fileName))
        return Texts::whyNotReadable(*problem);
    if (file.size() > IniFile::MaxFileSize)
        return Texts::tr("larger than a settings file can be");
    const QByteArray data = file.read(IniFile::MaxFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        return file.errorString();
    return parse(data, ini);
}

} // namespace

IniFile::IniFile(QString fileName)
    : FFileName(std::move(fileName))
    , d(std::make_unique<Data>())
{}

IniFile::~IniFile() = default;

bool IniFile::load()
{
    d->changes.Reset();
    FError.clear();
    // What a save that was killed left beside the file; not while another program saves.
    if (const FileLock lock = lockFor(resolved(FFileName), 0, FileLock::Creation::ExistingOnly);
        lock.state() == FileLock::State::Locked)
        ReplacementFile::removeLeftovers(resolved(FFileName));
    const std::optional<QString> problem = read(FFileName, d->ini);
    FWritable = !problem;
    FError = problem.value_or(QString());
    return FWritable;
}

bool IniFile::loadText(const QByteArray &text)
{
    d->changes.Reset();
    const std::optional<QString> problem = parse(text, d->ini);
    FWritable = !problem;
    FError = problem.value_or(QString());
    return FWritable;
}

QByteArray IniFile::text() const
{
    std::string text;
    d->ini.Save(text);
    return QByteArray::fromStdString(text);
}

bool IniFile::save()
{
    if (!FWritable) {
        FError = Texts::tr("it could not be read, so it is left as it is");
        return false;
    }
    CSimpleIniA::TNamesDepend sections;
    d->changes.GetAllSections(sections);
    if (sections.empty())
        return true; // nothing changed: the file stays as it is
    const QString target = resolved(FFileName);
    const FileLock lock = lockFor(target, 5000, FileLock::Creation::Create);
    if (lock.state() == FileLock::State::TimedOut) {
        FError = Texts::tr("another program is saving it");
        return false;
    }
    // What the file holds now, with this store's changes over it.
    CSimpleIniA merged(true, false, false);
    if (const std::optional<QString> problem = read(target, merged)) {
        FError = Texts::tr("it cannot be read as settings any more (%1), so it is left as it is")
                     .arg(*problem);
        return false;
    }
    for (const auto &section : sections) {
        CSimpleIniA::TNamesDepend keys;
        d->changes.GetAllKeys(section.pItem, keys);
        for (const auto &key : keys)
            merged.SetValue(section.pItem, key.pItem,
                            d->changes.GetValue(section.pItem, key.pItem, ""));
    }
    std::string text;
    merged.Save(text);
    // A new file is the user's alone: it may hold passwords.
    ReplacementFile file(target);
    if (!file.open(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        FError = file.errorString();
        return false;
    }
    if (file.device().write(text.data(), qint64(text.size())) != qint64(text.size()) ||
        !file.commit()) {
        FError = file.errorString();
        return false;
    }
    // The store is now what the file holds.
    d->ini.Reset();
    d->ini.LoadData(text.data(), text.size());
    d->changes.Reset();
    return true;
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    return d->ini.GetValue(section.toUtf8().constData(), key.toUtf8().constData(), nullptr) !=
           nullptr;
}

QString IniFile::readString(const QString &section, const QString &key,
                            const QString &fallback) const
{
    const char *value =
        d->ini.GetValue(section.toUtf8().constData(), key.toUtf8().constData(), nullptr);
    return value ? QString::fromUtf8(value) : fallback;
}

int IniFile::readInteger(const QString &section, const QString &key, int fallback) const
{
    bool ok = false;
    const int value = readString(section, key).trimmed().toInt(&ok);
    return ok ? value : fallback;
}

bool IniFile::readBool(const QString &section, const QString &key, bool fallback) const
{
    const QString value = readString(section, key).trimmed().toUpper();
    if (value == u"TRUE" || value == u"YES" || value == u"Y" || value == u"1")
        return true;
    if (value == u"FALSE" || value == u"NO" || value == u"N" || value == u"0")
        return false;
    return fallback;
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    if (!fitsOneLine(value)) {
        FRefused << section + u'.' + key;
        return false;
    }
    const QByteArray s = section.toUtf8();
    const QByteArray k = key.toUtf8();
    const QByteArray v = value.toUtf8();
    const char *current = d->ini.GetValue(s.constData(), k.constData(), nullptr);
    if (current && v == current)
        return true; // unchanged: what the file holds stays, whoever wrote it
    d->ini.SetValue(s.constData(), k.constData(), v.constData());
    d->changes.SetValue(s.constData(), k.constData(), v.constData());
    return true;
}

void IniFile::writeInteger(const QString &section, const QString &key, qint64 value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}
