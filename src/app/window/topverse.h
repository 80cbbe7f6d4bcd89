#pragma once
// Keeping a verse at the top of a chapter's view, and finding the verse that is there.

#include <QObject>
#include <optional>

#include "reading/history.h"

class QTextBrowser;

// The verse at the top of the browser's view and how far the view is scrolled into it;
// nothing when the view shows no verse there.
std::optional<TopOfView> top_of_view(const QTextBrowser* browser);

// Returns a view to a verse at its top, and keeps it there while the view is laid out again
// (the window reaching its size, the window manager maximising it) until the reader
// scrolls, types or clicks in it.
class TopVerseHold : public QObject {
public:
    explicit TopVerseHold(QTextBrowser* browser);

    // Scrolls the view to top, now and after each new size.
    void hold(const TopOfView& top);
    void release() { _top.reset(); }
    const std::optional<TopOfView>& held() const { return _top; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _apply();

    QTextBrowser* _browser;
    std::optional<TopOfView> _top;
};
