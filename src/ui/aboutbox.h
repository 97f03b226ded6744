#pragma once

#include <QDialog>

namespace tunetrawl {

// frmAbout: the program's logo, version and build, the maker's notice and the software
// disclaimer. Its outer size is fixed; any resize springs back.
class AboutBox final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AboutBox)
public:
    // Outer size in device-independent pixels (6375 by 4695 twips).
    static const QSize kOuterSize;

    explicit AboutBox(QWidget *parent = nullptr);
    ~AboutBox() override;

    // "&About": a new box, window-modal over `mainWindow`, destroyed when closed.
    static AboutBox *openOver(QWidget *mainWindow);

    // "Version 2.1 Build (major.minor.revision)"; the box shows the numbers compiled in.
    static QString versionText(int major, int minor, int revision);

protected:
    bool event(QEvent *event) override;

private:
    void keepOuterSize();
};

} // namespace tunetrawl
