#include "inifile.h"

#include "common/regularfile.h"
#include "translation/filetexts.h"
#include "translation/tr.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#define SI_NO_CONVERSION
#include <SimpleIni.h>

struct IniFile::Data
{
    CSimpleIniA ini{true /* UTF-8 */, false /* no multi-key */, false /* no multi-line */};
};

IniFile::IniFile(QString fileName)
    : FFileName(std::move(fileName))
    , d(std::make_unique<Data>())
{}

IniFile::~IniFile() = default;

bool IniFile::load()
{
    d->ini.Reset();
    FError.clear();
    FWritable = true;
    if (!QFileInfo(FFileName).exists() && !QFileInfo(FFileName).isSymLink())
        return true;
    FWritable = false;
    QFile file;
    if (const auto problem = RegularFile::open(file, FFileName)) {
        FError = Texts::whyNotReadable(*problem);
        return false;
    }
    if (file.size() > MaxFileSize) {
        FError = Texts::tr("larger than a settings file can be");
        return false;
    }
    const QByteArray data = file.read(MaxFileSize + 1);
    if (data.size() > MaxFileSize) {
        FError = Texts::tr("larger than a settings file can be");
        return false;
    }
    if (d->ini.LoadData(data.constData(), size_t(data.size())) < 0) {
        d->ini.Reset();
        FError = Texts::tr("not a settings file");
        return false;
    }
    FWritable = true;
    return true;
}

bool IniFile::save()
{
    if (!FWritable) {
        FError = Texts::tr("it could not be read, so it is left as it is");
        return false;
    }
    std::string text;
    d->ini.Save(text);
    QSaveFile file(FFileName);
    if (!file.open(QIODevice::WriteOnly)) {
        FError = file.errorString();
        return false;
    }
    file.write(text.data(), qint64(text.size()));
    if (!file.commit()) {
        FError = file.errorString();
        return false;
    }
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

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    d->ini.SetValue(section.toUtf8().constData(), key.toUtf8().constData(),
                    value.toUtf8().constData());
}

void IniFile::writeInteger(const QString &section, const QString &key, qint64 value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}
