#pragma once

// The program's settings file: an INI file of sections and key=value lines. It is read whole,
// changed in memory and written back atomically (a temporary file renamed over the old one), so
// a crash never leaves half a file.

#include <QString>

#include <memory>

class IniFile
{
public:
    explicit IniFile(QString fileName = QString());
    ~IniFile();
    IniFile(const IniFile &) = delete;
    IniFile &operator=(const IniFile &) = delete;

    QString fileName() const { return FFileName; }
    void setFileName(const QString &fileName) { FFileName = fileName; }

    // Reads the file; a missing file gives an empty store. False (with errorString()) when it
    // exists but cannot be read as a settings file: not a regular file, larger than MaxFileSize,
    // unreadable or not in the INI form. Such a file is never overwritten by save().
    bool load();
    // Writes the file atomically; false (with errorString()) when that failed or was refused.
    bool save();
    // Whether save() may replace the file: false after a failed load().
    bool isWritable() const { return FWritable; }
    QString errorString() const { return FError; }

    bool contains(const QString &section, const QString &key) const;
    QString readString(const QString &section, const QString &key,
                       const QString &fallback = QString()) const;
    int readInteger(const QString &section, const QString &key, int fallback) const;
    // True from "TRUE", "YES", "Y" (and "1"), false from "FALSE", "NO", "N" (and "0"), in any
    // letter case; anything else gives the fallback.
    bool readBool(const QString &section, const QString &key, bool fallback) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, qint64 value);
    void writeBool(const QString &section, const QString &key, bool value);

    // A settings file is a few kilobytes; anything much larger is not one.
    static constexpr qint64 MaxFileSize = 1024 * 1024;

private:
    struct Data;
    QString FFileName;
    QString FError;
    bool FWritable = true;
    std::unique_ptr<Data> d;
};
