#include "translation.h"

#include "common/regularfile.h"
#include "filetexts.h"
#include "language.h"
#include "mocatalogue.h"
#include "tr.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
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
    // Qt's own texts (file dialog, context menus) in the same language, when Qt has them.
    std::shared_ptr<const QTranslator> qtTexts; // guarded by mutex
    QStringList folders;                        // user-interface thread only
    // Qt's translations once loaded, kept for the whole run: a QTranslator removes itself from
    // the application when destroyed, which must never happen inside a lookup.
    QHash<QString, std::shared_ptr<const QTranslator>> qtLoaded; // user-interface thread only
};

State &state()
{
    // Never destroyed: a send thread that outlives the window may still look a text up at exit.
    static State *instance = new State;
    return *instance;
}

struct InUse
{
    std::shared_ptr<const MoCatalogue> catalogue;
    std::shared_ptr<const QTranslator> qtTexts;
};

InUse current()
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    return {s.catalogue, s.qtTexts};
}

void use(InUse texts)
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    s.catalogue.swap(texts.catalogue);
    s.qtTexts.swap(texts.qtTexts);
    // the texts replaced are released here or by the last lookup that still holds them
}

QString fileIn(const QString &folder, const QString &code)
{
    return folder + u'/' + code + QLatin1String("/LC_MESSAGES/default.mo");
}

// Qt's translations of its own texts for a language, if installed.
std::shared_ptr<const QTranslator> qtTextsFor(const QString &code)
{
    auto &loaded = state().qtLoaded;
    const auto found = loaded.constFind(code);
    if (found != loaded.cend())
        return *found;
    auto translator = std::make_shared<QTranslator>();
    if (!translator->load(QLocale(code), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        translator.reset();
    loaded.insert(code, translator);
    return translator;
}

class CatalogueTranslator : public QTranslator
{
public:
    using QTranslator::QTranslator;

    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override
    {
        if (!sourceText)
            return {};
        const InUse texts = current();
        QString text = texts.catalogue ? texts.catalogue->lookup(sourceText) : QString();
        if (text.isNull() && texts.qtTexts)
            text = texts.qtTexts->translate(context, sourceText, disambiguation, n);
        return text;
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
    const std::optional<QString> valid = Language::validCode(code);
    if (!valid) // never a path of its own
        return false;
    for (const QString &folder : catalogueFolders()) {
        if (QFileInfo::exists(fileIn(folder, *valid)))
            return true;
    }
    return false;
}

QString catalogueFile(const QString &code)
{
    const std::optional<QString> valid = Language::validCode(code);
    if (!valid) // never a path of its own
        return {};
    for (const QString &candidate : {*valid, valid->left(2)}) {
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
    // The new catalogue is read first and then put in place at once: a lookup meanwhile gets the
    // texts of the language before, never English in between.
    Selection selection;
    selection.file = catalogueFile(code);
    if (selection.file.isEmpty()) {
        use({});
        return selection;
    }
    QFile file;
    const std::optional<RegularFile::Problem> unreadable = RegularFile::open(file, selection.file);
    MoCatalogue::Result result;
    if (!unreadable) {
        const QByteArray data = file.read(MaxCatalogueSize + 1);
        if (data.size() > MaxCatalogueSize || file.error() != QFileDevice::NoError)
            result.problem = MoCatalogue::Problem::Damaged;
        else
            result = MoCatalogue::parse(data);
    }
    selection.translated = !unreadable && result.catalogue;
    use(selection.translated ? InUse{result.catalogue, qtTextsFor(code)} : InUse{});
    if (selection.translated)
        return selection;

    // Said in English: the texts are English from now on.
    const QString shown = QDir::toNativeSeparators(selection.file);
    if (unreadable)
        selection.problem = Texts::tr("The language file %1 cannot be read (%2). The texts stay "
                                      "in English.")
                                .arg(shown, Texts::whyNotReadable(*unreadable));
    else if (result.problem == MoCatalogue::Problem::NotUtf8)
        selection.problem = Texts::tr("The language file %1 does not declare the character set "
                                      "UTF-8. The texts stay in English.")
                                .arg(shown);
    else
        selection.problem =
            Texts::tr("The language file %1 is damaged. The texts stay in English.").arg(shown);
    return selection;
}

QString lookup(const char *english)
{
    const std::shared_ptr<const MoCatalogue> catalogue = current().catalogue;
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
