// Small widget helpers: HTML escaping, icons and fonts, tool buttons, and test-answerable boxes.
#include "look/uiutil.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPixmapCache>
#include <QRegularExpression>
#include <QSet>
#include <QTextDocument>
#include <QToolButton>
#include <mutex>

void register_font(const QString& path) {
    static std::mutex mutex;
    static QSet<QString> registered;
    const std::lock_guard lock(mutex);
    if (registered.contains(path)) {
        return;
    }
    QFontDatabase::addApplicationFont(path);
    registered.insert(path);
}

QImage read_png_image(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        return QImage();
    }
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    // The pixmap's own format, so that making the pixmap is no conversion.
    return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QIcon png_icon(const QString& path, const QImage& decoded) {
    const QFileInfo file(path);
    if (!file.isFile()) {
        return QIcon();
    }
    // Keyed like QPixmap's own file cache: a file changed since is read again.
    const QString key =
        QStringLiteral("viravedad-png:%1:%2:%3")
            .arg(file.absoluteFilePath(), QString::number(file.lastModified().toMSecsSinceEpoch()),
                 QString::number(file.size()));
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        const QImage image = decoded.isNull() ? read_png_image(path) : decoded;
        if (image.isNull()) {
            return QIcon();
        }
        pixmap = QPixmap::fromImage(image);
        QPixmapCache::insert(key, pixmap);
    }
    return QIcon(pixmap);
}

QString html_escape(const QString& text) {
    const auto special = [](QChar c) {
        const char16_t u = c.unicode();
        return u == '&' || u == '<' || u == '>' || u == '"' || u == '\'';
    };
    // Most verse texts hold none of the five: they are handed back without a copy.
    const auto first = std::find_if(text.cbegin(), text.cend(), special);
    if (first == text.cend()) {
        return text;
    }
    QString out;
    out.reserve(text.size() + text.size() / 8);
    out.append(text.constData(), first - text.cbegin());
    for (auto it = first; it != text.cend(); ++it) {
        switch (it->unicode()) {
            case '&':
                out += QLatin1String("&amp;");
                break;
            case '<':
                out += QLatin1String("&lt;");
                break;
            case '>':
                out += QLatin1String("&gt;");
                break;
            case '"':
                out += QLatin1String("&quot;");
                break;
            case '\'':
                out += QLatin1String("&#x27;");
                break;
            default:
                out += *it;
        }
    }
    return out;
}

QToolButton* tool_button(const QString& text) {
    auto* button = new QToolButton;
    button->setText(text);
    return button;
}

void set_plain_text(QLabel* label, const QString& text) {
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
}

QString isolated_names(const QStringList& names, const QString& separator) {
    QStringList each;
    each.reserve(names.size());
    for (const QString& name : names) {
        // A closing isolate in the name with none of its own open would end ours early.
        QString kept;
        int open = 0;
        for (const QChar c : name) {
            if (c.unicode() >= 0x2066 && c.unicode() <= 0x2068) {
                ++open;
            } else if (c.unicode() == 0x2069) {
                if (open == 0) {
                    continue;
                }
                --open;
            }
            kept.append(c);
        }
        // And one it left open would take ours.
        kept.append(QString(open, QChar(0x2069)));
        each.append(QChar(0x2068) + kept + QChar(0x2069));
    }
    return each.join(separator);
}

QString plain_tip(const QString& text) {
    // A tooltip has no format of its own: Qt guesses, so what it would take for markup is
    // escaped into rich text; anything else already shows as written.
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

QToolButton* glyph_button(const QString& glyph, const QString& words, const QString& tip) {
    auto* button = tool_button(glyph);
    button->setAccessibleName(words);
    button->setToolTip(tip.isEmpty() ? words : tip);
    return button;
}

namespace ui {

namespace {

// One test seam for the whole program: the UI runs on one thread.
struct Seams {
    std::optional<QMessageBox::StandardButton> next_answer;
    std::optional<QString> next_file_name;
    bool recording = false;
    QStringList messages;
    QStringList questions;
};

Seams& seams() {
    static Seams instance;
    return instance;
}

}  // namespace

QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                     QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton default_button) {
    auto& s = seams();
    if (s.recording) {
        s.questions.append(title + QStringLiteral(": ") + text);
    }
    if (s.next_answer) {
        const auto answer = *s.next_answer;
        s.next_answer.reset();
        return answer;
    }
    // A test that forgot to answer must not hang on a box nobody can see: the question
    // counts as closed without an answer.
    if (s.recording) {
        return QMessageBox::NoButton;
    }
    QMessageBox box(QMessageBox::Question, title, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);  // never markup
    box.setDefaultButton(default_button);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void warning(QWidget* parent, const QString& title, const QString& text) {
    auto& s = seams();
    if (s.recording) {
        s.messages.append(title + QStringLiteral(": ") + text);
        return;
    }
    QMessageBox::warning(parent, title, Qt::convertFromPlainText(text));  // never markup
}

void critical(QWidget* parent, const QString& title, const QString& text) {
    auto& s = seams();
    if (s.recording) {
        s.messages.append(title + QStringLiteral(": ") + text);
        return;
    }
    QMessageBox::critical(parent, title, Qt::convertFromPlainText(text));  // never markup
}

QString open_file_name(QWidget* parent, const QString& caption, const QString& filter) {
    auto& s = seams();
    if (s.next_file_name) {
        const QString path = *s.next_file_name;
        s.next_file_name.reset();
        return path;
    }
    if (s.recording) {
        return QString();
    }
    // Where the system offers no dialog of its own (the portable folder), Qt's dialog shows,
    // and the application sheet's padding for tool buttons left its toolbar's icons a few
    // pixels: they showed as dots. Its own sheet gives them their room back.
    QFileDialog dialog(parent, caption, QString(), filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setStyleSheet(QStringLiteral("QToolButton { padding: 2px; }"));
    if (dialog.exec() != QDialog::Accepted) {
        return QString();
    }
    return dialog.selectedFiles().value(0);
}

QString save_file_name(QWidget* parent, const QString& caption, const QString& filter,
                       const QString& suggested, const QString& suffix) {
    auto& s = seams();
    if (s.next_file_name) {
        const QString path = *s.next_file_name;
        s.next_file_name.reset();
        return path;
    }
    if (s.recording) {
        return QString();
    }
    // The sheet of the open dialog above, for the same reason.
    QFileDialog dialog(parent, caption, suggested, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(suffix);
    if (!suffix.isEmpty()) {
        // The kind chosen in the list names the ending a bare name takes ("*.md" gives md).
        QObject::connect(
            &dialog, &QFileDialog::filterSelected, &dialog, [&dialog, suffix](const QString& kind) {
                static const QRegularExpression ending(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
                const QRegularExpressionMatch match = ending.match(kind);
                dialog.setDefaultSuffix(match.hasMatch() ? match.captured(1) : suffix);
            });
    }
    dialog.setStyleSheet(QStringLiteral("QToolButton { padding: 2px; }"));
    if (dialog.exec() != QDialog::Accepted) {
        return QString();
    }
    return dialog.selectedFiles().value(0);
}

QString with_default_suffix(const QString& path, const QString& suffix) {
    if (path.isEmpty() || suffix.isEmpty() || !QFileInfo(path).suffix().isEmpty()) {
        return path;
    }
    return path + QLatin1Char('.') + suffix;
}

QString folder_name(QWidget* parent, const QString& caption) {
    auto& s = seams();
    if (s.next_file_name) {
        const QString path = *s.next_file_name;
        s.next_file_name.reset();
        return path;
    }
    if (s.recording) {
        return QString();
    }
    QFileDialog dialog(parent, caption);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setStyleSheet(QStringLiteral("QToolButton { padding: 2px; }"));
    if (dialog.exec() != QDialog::Accepted) {
        return QString();
    }
    return dialog.selectedFiles().value(0);
}

void notice(QWidget* parent, const QString& title, const QString& text) {
    auto& s = seams();
    if (s.recording) {
        s.messages.append(title + QStringLiteral(": ") + text);
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box->setTextFormat(Qt::PlainText);  // never markup
    box->setModal(false);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

void set_next_answer(QMessageBox::StandardButton answer) {
    seams().next_answer = answer;
}

void set_next_file_name(const QString& path) {
    seams().next_file_name = path;
}

void set_recording(bool on) {
    seams().recording = on;
}

QStringList recorded_messages() {
    return seams().messages;
}

void clear_recorded_messages() {
    seams().messages.clear();
    seams().questions.clear();
}

QStringList recorded_questions() {
    return seams().questions;
}

}  // namespace ui
