// The interface language: the program's own catalogue and Qt's, chosen by the system locale.
#pragma once

#include <QLocale>
#include <QString>
#include <QTranslator>

// Loads the catalogues for the first of the locale's interface languages that the program
// has one for. English is the source language and loads nothing; a missing Qt catalogue is
// skipped without a word.
class InterfaceLanguage {
public:
    explicit InterfaceLanguage(const QLocale& locale = QLocale::system());
    ~InterfaceLanguage();
    InterfaceLanguage(const InterfaceLanguage&) = delete;
    InterfaceLanguage& operator=(const InterfaceLanguage&) = delete;

    // Hands the loaded catalogues to the running application, until this goes.
    void install();
    // The catalogue's language ("es"), empty when the interface stays in English.
    QString language() const;
    bool has_qt_catalogue() const { return _has_qt; }
    // A text in this language before any application exists (--help).
    QString translate(const char* context, const char* source) const;

private:
    QTranslator _own;
    QTranslator _qt;
    bool _has_own = false;
    bool _has_qt = false;
    bool _installed = false;
};
