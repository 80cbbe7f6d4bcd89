// The reading options' group of the settings dialog.
#include "dialogs/settingsdialog_reading.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>

#include "look/uiutil.h"
#include "reading/state.h"

namespace {

// Builds the check boxes for the reading options from one table. Each row ties an object name, a
// label and a description to a bool member of ReadingOptions, and a single loop turns the rows
// into boxes. A toggle copies the state's current options, sets that row's member in the copy,
// hands the copy back to the state and then calls the caller's function.
struct OptionBox {
    const char* name;
    const char* text;
    const char* description;
    bool ReadingOptions::*member;
};

// The macro only marks a text for the translators; the lookup happens when the group is built,
// under the same context name, so the two must agree. The order of the rows is the order of the
// boxes on screen.
const OptionBox OPTION_BOXES[] = {
    {"showHeadings", QT_TRANSLATE_NOOP("SettingsDialog", "Headings"),
     QT_TRANSLATE_NOOP("SettingsDialog", "Show the edition's headings above their verses"),
     &ReadingOptions::headings},
    {"showFootnotes", QT_TRANSLATE_NOOP("SettingsDialog", "Footnotes"),
     QT_TRANSLATE_NOOP("SettingsDialog", "Show footnote marks in the text"),
     &ReadingOptions::footnotes},
    {"showCrossrefs", QT_TRANSLATE_NOOP("SettingsDialog", "Cross-references"),
     QT_TRANSLATE_NOOP("SettingsDialog", "Show cross-reference marks in the text"),
     &ReadingOptions::crossrefs},
    {"christInRed", QT_TRANSLATE_NOOP("SettingsDialog", "Words of Christ in red"),
     QT_TRANSLATE_NOOP("SettingsDialog", "Show the words of Christ in red"),
     &ReadingOptions::christ_red},
    {"textStyles", QT_TRANSLATE_NOOP("SettingsDialog", "Added words in italics"),
     QT_TRANSLATE_NOOP("SettingsDialog",
                       "Show translators' additions in italics and the divine name in small "
                       "capitals"),
     &ReadingOptions::text_styles},
    {"paragraphs", QT_TRANSLATE_NOOP("SettingsDialog", "Paragraphs"),
     QT_TRANSLATE_NOOP("SettingsDialog",
                       "Let verses flow in the edition's paragraphs and poetry lines"),
     &ReadingOptions::paragraphs},
    {"copyNotes", QT_TRANSLATE_NOOP("SettingsDialog", "Copy notes with a verse"),
     QT_TRANSLATE_NOOP("SettingsDialog", "End a copied verse with its footnotes"),
     &ReadingOptions::copy_notes},
};

}  // namespace

QWidget* reading_options_group(AppState& state, QWidget* parent,
                               const std::function<void()>& changed) {
    // Made without a Qt parent: the caller has to place it in a layout or widget that takes
    // ownership.
    auto* group = new QGroupBox(QCoreApplication::translate("SettingsDialog", "Reading"));
    group->setObjectName(QStringLiteral("readingOptions"));
    auto* grid = new QGridLayout(group);
    int at = 0;
    for (const OptionBox& option : OPTION_BOXES) {
        auto* box = new QCheckBox(QCoreApplication::translate("SettingsDialog", option.text));
        box->setObjectName(QLatin1String(option.name));
        box->setAccessibleName(QCoreApplication::translate("SettingsDialog", option.text));
        box->setAccessibleDescription(
            QCoreApplication::translate("SettingsDialog", option.description));
        // Set before the connection below, so showing the stored value writes nothing.
        box->setChecked(state.reading_options().*option.member);
        // Two columns, filled row by row: the fourth box (at = 3) goes to row 1, column 1.
        grid->addWidget(box, at / 2, at % 2);
        ++at;
        const auto member = option.member;
        // The state is held by reference and must live as long as these connections, which end
        // with parent.
        QObject::connect(box, &QCheckBox::toggled, parent,
                         [&state, parent, member, changed](bool on) {
                             ui::guarded(parent, [&] {
                                 // Read afresh at each toggle, so that changes made through the
                                 // other boxes are kept.
                                 ReadingOptions options = state.reading_options();
                                 options.*member = on;
                                 state.set_reading_options(options);
                             });
                             changed();
                         });
    }
    return group;
}
