#pragma once

// A GNU MO message catalogue, read whole and checked: the English text is the message id, the
// header must declare the charset UTF-8. Entries with a context and the plural forms beyond the
// first are not used by the program and are skipped. A file whose texts together would be much
// larger than the file itself (many entries pointing at one text) counts as damaged. A catalogue
// never changes once read, so it can be shared between threads.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>

class MoCatalogue
{
public:
    enum class Problem
    {
        None,
        Damaged,
        NotUtf8
    };

    struct Result
    {
        std::shared_ptr<const MoCatalogue> catalogue; // null unless problem is None
        Problem problem = Problem::None;
        QString charset; // the charset the header declares (for NotUtf8)
    };

    // Reads a catalogue from the bytes of a file, in either byte order.
    static Result parse(const QByteArray &data);

    // The translation of an English text, or a null string when the catalogue has none.
    QString lookup(const char *english) const;
    qsizetype size() const { return m_texts.size(); }

private:
    QHash<QByteArray, QString> m_texts;
};
