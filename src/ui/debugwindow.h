#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace tunetrawl {

// frmDebug: shows the text of the result page being received that link extraction has
// not consumed yet. Each update replaces the whole text. Resizable and modeless.
class DebugWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DebugWindow)
public:
    static constexpr qsizetype kTextLimit = 23000;

    explicit DebugWindow(QWidget *parent = nullptr);
    ~DebugWindow() override;

    // Replaces the shown text with the first kTextLimit characters of `pageText`.
    void setPageText(const QString &pageText);
    QString text() const;

Q_SIGNALS:
    // The window is being closed (for any reason); it is destroyed afterwards.
    void closing();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layOut();

    QPlainTextEdit *m_txtDebug = nullptr;
};

} // namespace tunetrawl
