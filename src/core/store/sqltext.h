// Turns the store's SQLite column values into the Qt strings its records carry, and back.
#pragma once

#include <SQLiteCpp/SQLiteCpp.h>
#include <QString>
#include <string>

namespace sqltext {

// Null text becomes empty text; callers always expect a string.
inline QString text_of(const SQLite::Column& column) {
    if (column.isNull()) {
        return QString();
    }
    // Straight from SQLite's buffer: text first, then its length, as SQLite advises.
    const char* text = column.getText();
    return QString::fromUtf8(text, column.getBytes());
}

// The display name of an edition: the stored name, or its id when the name is null.
inline QString name_or_id(const SQLite::Column& name, const QString& id) {
    return name.isNull() ? id : text_of(name);
}

inline std::string utf8(const QString& text) {
    return text.toStdString();
}

}  // namespace sqltext
