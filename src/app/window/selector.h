#pragma once
// A pane selector: a combo box that shortens its current item with "…" where it is too
// narrow, and the hidden label that names it to screen readers.

#include <QComboBox>
#include <QString>

class QLabel;

class Selector : public QComboBox {
public:
    explicit Selector(QWidget* parent = nullptr);

    // The current item as it is drawn: cut with "…" where the field is too narrow for it.
    QString shown_text() const;

    // With AdjustToContents, wide enough that the field where the current item is drawn
    // holds the longest item whole, as shown_text measures it: the toolkit's own hint
    // measures the ink of the text, not its advance, and leaves the style sheet's padding
    // and the label's inset out, so "Ch 1" came out as "C…".
    QSize sizeHint() const override;
    // With AdjustToContents, the least width is that width: the toolkit measures it once,
    // while the list is still empty, and keeps that forever.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A label that names the selector for assistive technology ("Book", then the value heard
// is "Book: Genesis"): on Linux a combo box is announced by its current item alone, and a
// buddy label is what gives it a name there. Hidden, so that it costs the header no width;
// made once the selector has its parent.
QLabel* selector_label(const QString& text, QComboBox* selector);
