// The play controls of reading aloud.
#include "views/readaloudbar.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QToolButton>

#include "look/uiutil.h"
#include "views/readaloud.h"

// Builds the row of controls and redraws it from the state of the reader it was given. Clicks on
// play and stop leave as signals for the owner to act on, while Close acts on the bar itself and
// hides it. The constructor neither listens to the reader nor fills in play's symbol and the
// status line; update_from does that, so it has to be called once after construction and again
// after each change of phase, trouble or note.
ReadAloudBar::ReadAloudBar(ReadAloud& reader, QWidget* parent) : QFrame(parent), _reader(reader) {
    setObjectName(QStringLiteral("readAloudBar"));
    setAccessibleName(tr("Reading aloud"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 6, 2);
    row->setSpacing(6);
    _play = tool_button(QString());
    _play->setObjectName(QStringLiteral("readAloudPlay"));
    _stop = glyph_button(
        QStringLiteral("\u25A0"), tr("Stop reading"),
        tr("Stop reading (%1)")
            .arg(
                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_X).toString(QKeySequence::NativeText)));
    _stop->setObjectName(QStringLiteral("readAloudStop"));
    _status = new QLabel;
    _status->setObjectName(QStringLiteral("readAloudStatus"));
    // A label guesses by default whether its text is markup; as plain text, a trouble or note
    // holding angle brackets is shown letter for letter.
    _status->setTextFormat(Qt::PlainText);
    // With the width ignored, a long message cannot force the bar wider; the label takes what the
    // stretch factor in the row leaves it.
    _status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _close = tool_button(tr("Close"));
    _close->setObjectName(QStringLiteral("readAloudClose"));
    _close->setAccessibleName(tr("Close the reading bar"));
    row->addWidget(_play);
    row->addWidget(_stop);
    row->addWidget(_status, 1);
    row->addWidget(_close);
    connect(_play, &QToolButton::clicked, this, &ReadAloudBar::toggle_requested);
    connect(_stop, &QToolButton::clicked, this, &ReadAloudBar::stop_requested);
    connect(_close, &QToolButton::clicked, this, &QWidget::hide);
}

void ReadAloudBar::update_from(const QString& place) {
    const QString key =
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A).toString(QKeySequence::NativeText);
    const ReadAloud::Phase phase = _reader.phase();
    const bool reading = phase == ReadAloud::Phase::Reading;
    _play->setText(reading ? QStringLiteral("\u2016") : QStringLiteral("\u25B6"));
    const QString words = reading                             ? tr("Pause reading")
                          : phase == ReadAloud::Phase::Paused ? tr("Resume reading")
                                                              : tr("Read aloud");
    _play->setAccessibleName(words);
    _stop->setEnabled(phase != ReadAloud::Phase::Idle);
    // While reading or paused there is no Close, so the controls cannot be hidden by it under a
    // running reading; stop comes first.
    _close->setVisible(phase == ReadAloud::Phase::Idle);
    const QString trouble = _reader.trouble();
    // A service that did not answer may answer the next time: play tries again.
    _play->setEnabled(trouble.isEmpty() || _reader.can_retry());
    // Trouble outranks the phase: it fills the tooltip and the status line, and the return below
    // leaves out place and note.
    if (!trouble.isEmpty()) {
        // Disabled, the button still shows its tooltip: it says why.
        _play->setToolTip(plain_tip(trouble));
        _status->setText(trouble);
        _status->setAccessibleName(trouble);
        return;
    }
    _play->setToolTip(QStringLiteral("%1 (%2)").arg(words, key));
    QString status;
    // Tested before the phase because starting() is true only while the phase is already Reading;
    // the other way round, the bar would name a verse before the engine is up.
    if (_reader.starting()) {
        status = tr("Starting the speech service\u2026");
    } else if (phase == ReadAloud::Phase::Reading) {
        status = tr("Reading %1").arg(place);
    } else if (phase == ReadAloud::Phase::Paused) {
        status = tr("Paused at %1").arg(place);
    } else {
        status = tr("Stopped");
    }
    if (!_reader.note().isEmpty()) {
        status += QStringLiteral(" \u2014 ") + _reader.note();
    }
    _status->setText(status);
    _status->setAccessibleName(status);
}
