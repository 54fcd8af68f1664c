#include "translation.h"

#include "common/regularfile.h"
#include "mocatalogue.h"
#include "tr.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QPointer>
#include <QTranslator>

#include <memory>

namespace Translation {

namespace {

constexpr qint64 MaxCatalogueSize = 16 * 1024 * 1024;

struct State
{
    QMutex mutex;
    std::shared_ptr<const MoCatalogue> catalogue; // guarded by mutex
    QStringList folders;                          // user-interface thread only
};

State &state()
{
    static State instance;
    return instance;
}

std::shared_ptr<const MoCatalogue> current()
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    return s.catalogue;
}

void use(std::shared_ptr<const MoCatalogue> catalogue)
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    s.catalogue.swap(catalogue);
    // the catalogue replaced is released here or by the last lookup that still holds it
}

QString fileIn(const QString &folder, const QString &code)
{
    return folder + u'/' + code + QLatin1String("/LC_MESSAGES/default.mo");
}

class CatalogueTranslator : public QTranslator
{
public:
    using QTranslator::QTranslator;

    QString translate(const char *, const char *sourceText, const char *, int) const override
    {
        if (!sourceText)
            return {};
        const std::shared_ptr<const MoCatalogue> catalogue = current();
        return catalogue ? catalogue->lookup(sourceText) : QString();
    }

    bool isEmpty() const override { return false; }
};

} // namespace

QStringList catalogueFolders()
{
    if (!state().folders.isEmpty())
        return state().folders;
    const QString dir = QCoreApplication::applicationDirPath();
    return {dir + QLatin1String("/locale"),
            QDir::cleanPath(dir + QLatin1String("/" QUORVANE_LOCALE_FROM_BINDIR))};
}

void setCatalogueFolders(const QStringList &folders)
{
    state().folders = folders;
}

bool hasCatalogue(const QString &code)
{
    if (code.isEmpty())
        return false;
    for (const QString &folder : catalogueFolders()) {
        if (QFileInfo::exists(fileIn(folder, code)))
            return true;
    }
    return false;
}

QString catalogueFile(const QString &code)
{
    for (const QString &candidate : {code, code.left(2)}) {
        if (candidate.isEmpty())
            continue;
        for (const QString &folder : catalogueFolders()) {
            const QString file = fileIn(folder, candidate);
            if (QFileInfo::exists(file))
                return file;
        }
    }
    return {};
}

Selection select(const QString &code)
{
    use(nullptr);
    Selection selection;
    const QString fileName = catalogueFile(code);
    if (fileName.isEmpty())
        return selection;
    selection.file = fileName;

    const QString shown = QDir::toNativeSeparators(fileName);
    QFile file;
    if (const auto why = RegularFile::open(file, fileName)) {
        selection.problem = Texts::tr("The language file %1 cannot be read (%2). The texts stay in "
                                      "English.")
                                .arg(shown, *why);
        return selection;
    }
    const QByteArray data = file.read(MaxCatalogueSize + 1);
    MoCatalogue::Result result;
    if (data.size() > MaxCatalogueSize || file.error() != QFileDevice::NoError)
        result.problem = MoCatalogue::Problem::Damaged;
    else
        result = MoCatalogue::parse(data);

    switch (result.problem) {
    case MoCatalogue::Problem::None:
        use(result.catalogue);
        selection.translated = true;
        break;
    case MoCatalogue::Problem::Damaged:
        selection.problem =
            Texts::tr("The language file %1 is damaged. The texts stay in English.").arg(shown);
        break;
    case MoCatalogue::Problem::NotUtf8:
        selection.problem = Texts::tr("The language file %1 does not declare the character set "
                                      "UTF-8. The texts stay in English.")
                                .arg(shown);
        break;
    }
    return selection;
}

QString lookup(const char *english)
{
    const std::shared_ptr<const MoCatalogue> catalogue = current();
    if (catalogue) {
        QString text = catalogue->lookup(english);
        if (!text.isNull())
            return text;
    }
    return QString::fromUtf8(english);
}

void installTranslator(QCoreApplication &application)
{
    static QPointer<QTranslator> translator;
    if (translator)
        return;
    translator = new CatalogueTranslator(&application);
    QCoreApplication::installTranslator(translator);
}

} // namespace Translation
