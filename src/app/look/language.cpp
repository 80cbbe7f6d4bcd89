// Finds and installs the catalogues of the interface language.
#include "look/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace {

// Where the build embeds the program's compiled catalogues.
const char* const OWN_CATALOGUES = ":/i18n";

}  // namespace

InterfaceLanguage::InterfaceLanguage(const QLocale& locale) {
    // In the order the user prefers them; the source texts are English, so an English
    // choice ends the search before any catalogue is looked for.
    for (const QString& tag : locale.uiLanguages()) {
        const QLocale wanted(tag);
        if (wanted.language() == QLocale::English || wanted.language() == QLocale::C) {
            return;
        }
        if (_own.load(wanted, QStringLiteral("viravedad"), QStringLiteral("_"),
                      QLatin1String(OWN_CATALOGUES))) {
            _has_own = true;
            break;
        }
    }
    if (!_has_own) {
        return;
    }
    // Qt's own texts (the buttons of standard dialogs) in the same language, when installed.
    _has_qt = _qt.load(QStringLiteral("qtbase_") + _own.language(),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

InterfaceLanguage::~InterfaceLanguage() {
    if (_installed && QCoreApplication::instance() != nullptr) {
        QCoreApplication::removeTranslator(&_qt);
        QCoreApplication::removeTranslator(&_own);
    }
}

void InterfaceLanguage::install() {
    if (_installed || QCoreApplication::instance() == nullptr) {
        return;
    }
    if (_has_qt) {
        QCoreApplication::installTranslator(&_qt);
    }
    if (_has_own) {
        QCoreApplication::installTranslator(&_own);
    }
    _installed = true;
}

QString InterfaceLanguage::language() const {
    return _has_own ? _own.language() : QString();
}

QString InterfaceLanguage::translate(const char* context, const char* source) const {
    if (_has_own) {
        const QString text = _own.translate(context, source);
        if (!text.isEmpty()) {
            return text;
        }
    }
    return QString::fromUtf8(source);
}
