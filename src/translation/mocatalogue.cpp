#include "mocatalogue.h"

#include <QRegularExpression>
#include <QtEndian>

#include <cstring>

namespace {

constexpr quint32 Magic = 0x950412de;
constexpr quint32 SwappedMagic = 0xde120495;
constexpr qsizetype HeaderSize = 28;

class Reader
{
public:
    explicit Reader(const QByteArray &data)
        : m_data(data)
    {}

    bool swapped = false;

    // The 32-bit word at offset; false when it lies beyond the data.
    bool word(quint64 offset, quint32 &value) const
    {
        if (offset + 4 > quint64(m_data.size()))
            return false;
        quint32 raw;
        std::memcpy(&raw, m_data.constData() + offset, 4);
        value = swapped ? qbswap(raw) : raw;
        return true;
    }

    // The string described by the table entry at entryOffset (length, then offset), as a view
    // into the data. It must lie within the data and end with the NUL the format puts after
    // every string.
    bool string(quint64 entryOffset, QByteArrayView &text) const
    {
        quint32 length, offset;
        if (!word(entryOffset, length) || !word(entryOffset + 4, offset))
            return false;
        if (quint64(offset) + length >= quint64(m_data.size()) ||
            m_data.at(offset + length) != '\0')
            return false;
        text = QByteArrayView(m_data.constData() + offset, length);
        return true;
    }

private:
    const QByteArray &m_data;
};

QString headerCharset(const QByteArray &header)
{
    static const QRegularExpression charset(
        QStringLiteral("^Content-Type:[^\\n]*charset=([^\\s;]+)"),
        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = charset.match(QString::fromLatin1(header));
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

MoCatalogue::Result MoCatalogue::parse(const QByteArray &data)
{
    Result result;
    result.problem = Problem::Damaged;
    Reader reader(data);
    quint32 magic, revision, count, originals, translations;
    if (!reader.word(0, magic))
        return result;
    if (magic == SwappedMagic)
        reader.swapped = true;
    else if (magic != Magic)
        return result;
    if (data.size() < HeaderSize || !reader.word(4, revision) || (revision >> 16) > 1 ||
        !reader.word(8, count) || !reader.word(12, originals) || !reader.word(16, translations))
        return result;
    if (quint64(originals) + quint64(count) * 8 > quint64(data.size()) ||
        quint64(translations) + quint64(count) * 8 > quint64(data.size()))
        return result;

    auto catalogue = std::make_shared<MoCatalogue>();
    bool headerFound = false;
    // Each text lies in the file once, so together they are no larger than the file. Entries
    // that all point at one large text would be read (and copied) once each: a file of a few
    // hundred kilobytes could ask for gigabytes or hours. Every entry counts, skipped ones too;
    // twice the file's size leaves room for tools that share equal texts.
    const quint64 textBound = 2 * quint64(data.size());
    quint64 texts = 0;
    for (quint32 i = 0; i < count; ++i) {
        QByteArrayView id, text;
        if (!reader.string(quint64(originals) + i * 8ull, id) ||
            !reader.string(quint64(translations) + i * 8ull, text))
            return result;
        texts += quint64(id.size()) + quint64(text.size());
        if (texts > textBound)
            return result;
        if (id.isEmpty()) {
            if (!headerFound)
                result.charset = headerCharset(text.toByteArray());
            headerFound = true;
            continue;
        }
        // A context ("context\4id") or plural forms ("id\0plural", "form0\0form1"): the program
        // looks up plain texts only, so the first form serves and context entries are skipped.
        if (id.contains('\4'))
            continue;
        id = id.first(id.indexOf('\0') < 0 ? id.size() : id.indexOf('\0'));
        text = text.first(text.indexOf('\0') < 0 ? text.size() : text.indexOf('\0'));
        if (!text.isEmpty())
            catalogue->m_texts.insert(id.toByteArray(), QString::fromUtf8(text));
    }
    if (!headerFound || result.charset.compare(u"UTF-8", Qt::CaseInsensitive) != 0) {
        result.problem = Problem::NotUtf8;
        return result;
    }
    result.problem = Problem::None;
    result.catalogue = std::move(catalogue);
    return result;
}

QString MoCatalogue::lookup(const char *english) const
{
    const auto found =
        m_texts.constFind(QByteArray::fromRawData(english, qsizetype(std::strlen(english))));
    return found == m_texts.cend() ? QString() : *found;
}
