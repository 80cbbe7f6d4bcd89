// Fuzz target: the go-to box of the window with its note, over a small working database.
//
// The text is typed into the field and sent with Enter, through the box's own events, as a
// reader would. Whatever it holds, the note shows plain text, stays inside the window above
// the field and never changes the window's size; a refused reference always says why, and a
// message holds a "%" only where the typed text brought one.

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <memory>
#include <optional>

#include "fuzzsupport.h"
#include "reading/state.h"
#include "store/repo.h"
#include "window/gotobox.h"

namespace {

struct Scene {
    std::unique_ptr<AppState> state;
    QWidget window;
    GotoBox* box = nullptr;
    QLineEdit* field = nullptr;
    QLabel* note = nullptr;
    QString last_message;
    bool refused = false;
};

Scene& scene() {
    static Scene* made = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_gotobox";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
        auto* s = new Scene;
        const QString database = fuzz::scratch().filePath(QStringLiteral("gotobox-bible.db"));
        fuzz::write_working_fixture(database);
        s->state = std::make_unique<AppState>(
            std::make_unique<BibleRepo>(database),
            fuzz::scratch().filePath(QStringLiteral("gotobox-settings.json")));
        auto* layout = new QVBoxLayout(&s->window);
        layout->addStretch(1);
        s->box = new GotoBox;
        layout->addWidget(s->box);
        s->window.resize(640, 400);
        s->window.show();
        s->field = s->box->findChild<QLineEdit*>(QStringLiteral("gotoField"));
        s->note = s->window.findChild<QLabel*>(QStringLiteral("gotoMessage"));
        if (s->field == nullptr || s->note == nullptr) {
            fuzz::fail("the go-to box has no field or note");
        }
        QObject::connect(s->box, &GotoBox::submitted, s->box, [s](const QString& text) {
            QString message;
            const std::optional<Reference> reference = s->state->resolve_reference(text, &message);
            s->refused = !reference;
            s->last_message = message;
            s->box->show_message(message);
        });
        return s;
    }();
    return *made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Scene& s = scene();
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QSize before = s.window.size();
    s.field->setFocus();
    s.field->setText(text);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(s.field, &enter);
    QApplication::processEvents();

    if (s.window.size() != before) {
        fuzz::fail("a go-to message changed the window's size");
    }
    if (s.refused && (s.last_message.isEmpty() || !s.note->isVisible())) {
        fuzz::fail("a refused reference says nothing");
    }
    if (s.note->isVisible()) {
        if (s.note->textFormat() != Qt::PlainText || s.note->text() != s.last_message) {
            fuzz::fail("the note does not show its message as plain text");
        }
        const QRect at(s.note->mapTo(&s.window, QPoint(0, 0)), s.note->size());
        const QPoint field_at = s.field->mapTo(&s.window, QPoint(0, 0));
        if (at.left() < 0 || at.right() >= s.window.width() || at.top() < 0 ||
            at.bottom() >= field_at.y()) {
            fuzz::fail("the note lies outside the window or over the field");
        }
        if (s.last_message.contains(QLatin1Char('%')) && !text.contains(QLatin1Char('%'))) {
            fuzz::fail("a message holds a place no value filled");
        }
    }
    // Escape hides the note, as the reader's would.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(s.field, &escape);
    if (s.note->isVisible()) {
        fuzz::fail("Escape left the note showing");
    }
    return 0;
}
