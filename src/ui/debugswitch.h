#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace tunetrawl {

class MainView;

class DebugWindow;

// Keeps the debug window in step with the view model's debug switch (the check mark of
// "Debug &Window", MainView::debugOn) and page text (MainView::debugText):
//  - the switch turned on shows the window, creating a new, empty one if there is none;
//  - the switch turned off leaves the window open, but it gets no more text;
//  - closing the window turns the switch off and destroys the window.
// The menu entry only toggles MainView::debugOn; page reception writes debugText.
class DebugSwitch final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DebugSwitch)
public:
    // `windowParent`: the main window (the debug window goes with it); may be null.
    explicit DebugSwitch(MainView &view, QWidget *windowParent = nullptr);
    ~DebugSwitch() override;

    // The open debug window, null when there is none.
    DebugWindow *window() const;

private:
    void onViewChanged();

    MainView &m_view;
    QWidget *m_windowParent;
    QPointer<DebugWindow> m_window;
    QString m_shownText;
    bool m_wasOn = false;
};

} // namespace tunetrawl
