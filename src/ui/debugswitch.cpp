#include "ui/debugswitch.h"

#include "platform/mainview.h"
#include "ui/debugwindow.h"

namespace tunetrawl {

DebugSwitch::DebugSwitch(MainView &view, QWidget *windowParent)
    : QObject(windowParent), m_view(view), m_windowParent(windowParent)
{
    connect(&m_view, &MainView::changed, this, &DebugSwitch::onViewChanged);
    onViewChanged();
}

DebugSwitch::~DebugSwitch()
{
    delete m_window.data();
}

DebugWindow *DebugSwitch::window() const
{
    return m_window.data();
}

void DebugSwitch::onViewChanged()
{
    const bool on = m_view.debugOn();
    const bool turnedOn = on && !m_wasOn;
    m_wasOn = on;

    if (turnedOn) {
        if (!m_window) {
            // A new window starts empty: forget the text an earlier window showed, so
            // that the next page text counts as a change even if it is the same.
            m_view.setDebugText({});
            m_shownText.clear();
            m_window = new DebugWindow(m_windowParent);
            connect(m_window, &DebugWindow::closing, this, [this] { m_view.setDebugOn(false); });
        }
        m_window->show();
        return;
    }
    // The view changes for many reasons (status texts, progress): only a new page text
    // is shown.
    if (on && m_window && m_view.debugText() != m_shownText) {
        m_shownText = m_view.debugText();
        m_window->setPageText(m_shownText);
    }
}

} // namespace tunetrawl
