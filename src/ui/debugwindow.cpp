/*
 * A top-level window that deletes itself on close and holds a read-only text box showing at most
 * kTextLimit characters of page text. The box starts at a fixed twips place. After that, layOut
 * sizes it from the window's outer size minus fixed reserves on every resize and window-state
 * change, but skips a minimized window. closeEvent emits closing() before the base close runs, so
 * listeners act while the window still exists.
 */
#include "ui/debugwindow.h"

#include "ui/twips.h"

#include <QCloseEvent>
#include <QPlainTextEdit>

namespace tunetrawl {

namespace {

constexpr double kClientWidth = 4245, kClientHeight = 2610;
constexpr double kTextLeft = 10, kTextTop = 10;
// What the outer size keeps beside and below the text box (frame and title bar).
constexpr double kWidthReserve = 150, kHeightReserve = 400;

} // namespace

DebugWindow::DebugWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmDebug"));
    setWindowTitle(QStringLiteral("Debug Window"));
    setAttribute(Qt::WA_DeleteOnClose);

    m_txtDebug = new QPlainTextEdit(this);
    m_txtDebug->setObjectName(QStringLiteral("txtDebug"));
    m_txtDebug->setAccessibleName(QStringLiteral("Debug Window"));
    m_txtDebug->setReadOnly(true);
    m_txtDebug->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_txtDebug->setGeometry(twipsRect(120, 120, 3975, 2295));

    resize(toPixels(kClientWidth), toPixels(kClientHeight));
}

DebugWindow::~DebugWindow() = default;

void DebugWindow::setPageText(const QString &pageText)
{
    // The text is cut only when it is longer than the limit: a 30000-character page shows its
    // first 23000.
    m_txtDebug->setPlainText(pageText.size() > kTextLimit ? pageText.first(kTextLimit) : pageText);
}

QString DebugWindow::text() const
{
    return m_txtDebug->toPlainText();
}

void DebugWindow::layOut()
{
    // A minimized window reports a size that is no use, so the box keeps its last geometry.
    if (isMinimized())
        return;
    // The outer size, frame and title bar included, is why the reserves exist.
    const QSize outer = frameGeometry().size();
    m_txtDebug->setGeometry(toPixels(kTextLeft), toPixels(kTextTop),
                            std::max(0, outer.width() - toPixels(kWidthReserve)),
                            std::max(0, outer.height() - toPixels(kHeightReserve)));
}

void DebugWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void DebugWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Coming back from minimized: the size may have changed meanwhile.
    if (event->type() == QEvent::WindowStateChange)
        layOut();
}

void DebugWindow::closeEvent(QCloseEvent *event)
{
    Q_EMIT closing();
    QWidget::closeEvent(event);
}

} // namespace tunetrawl
