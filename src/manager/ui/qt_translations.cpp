#include "manager/ui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace zopt {
namespace {

// A language is offered by its name in that language, or in English for a language file that
// names it so.
QLocale LocaleNamed(const QString& languageName) {
    const QString wanted = languageName.trimmed().toLower();
    for (int value = QLocale::AnyLanguage + 1; value <= QLocale::LastLanguage; ++value) {
        const auto language = static_cast<QLocale::Language>(value);
        const QLocale locale(language);
        if (locale.language() != language) continue;
        if (locale.nativeLanguageName().toLower() == wanted ||
            QLocale::languageToString(language).toLower() == wanted)
            return locale;
    }
    return QLocale::c();
}

}  // namespace

bool ApplyQtTranslations(const QString& languageName) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return false;
    // One translator for the run, owned by the application.
    static QPointer<QTranslator> translator;
    if (translator.isNull()) translator = new QTranslator(app);
    QCoreApplication::removeTranslator(translator);
    const QLocale locale = LocaleNamed(languageName);
    if (locale.language() == QLocale::C || locale.language() == QLocale::English) return false;
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(translator);
}

}  // namespace zopt
