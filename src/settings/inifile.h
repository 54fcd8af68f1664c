#pragma once

// The program's settings file: an INI file of sections and key=value lines. It is read whole and
// changed in memory. save() reads the file again and writes back over it only the keys this
// store changed, so what another window, an administrator or an editor changed meanwhile stays;
// it replaces the file atomically (a temporary file renamed over the old one), so a crash never
// leaves half a file, and the temporary file of a save that was killed is removed by the next
// load(). Saves of several programs take turns (a lock file beside it); a settings file that is
// a symbolic link stays one, its target is written.

#include <QByteArray>
#include <QString>
#include <QStringList>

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
    // unreadable, not text (NUL bytes, other control characters, invalid UTF-8) or not in the INI
    // form. Such a file is never overwritten by save().
    bool load();
    // The same reading and checks as load(), of text in memory; and the text of the store.
    bool loadText(const QByteArray &text);
    QByteArray text() const;
    // Writes this store's changes over what the file holds now, atomically; false (with
    // errorString()) when that failed or was refused (the file cannot be read as settings now).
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

    // A value with a line break or another control character (tabs aside) or a byte-order mark
    // is not taken: it would make lines of its own in the file, or make it no text. The old value
    // stays, the key is listed in refusedKeys(), and the answer is false.
    bool writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, qint64 value);
    void writeBool(const QString &section, const QString &key, bool value);

    // "SECTION.KEY" of every value not taken since the store was made.
    QStringList refusedKeys() const { return FRefused; }

    // A settings file is a few kilobytes; anything much larger is not one.
    static constexpr qint64 MaxFileSize = 1024 * 1024;

private:
    struct Data;
    QString FFileName;
    QString FError;
    bool FWritable = true;
    QStringList FRefused;
    std::unique_ptr<Data> d;
};
