#pragma once

#include "settings/mediatable.h"

#include <QCoroTask>
#include <QDialog>
#include <array>

class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolBar;

namespace tunetrawl {

class DirectoryPicker;
class SettingsController;
class Setup;

// The setup dialog "Configure" (frmCfg): a view of the Setup model that writes the
// user's input back into it. OK hides it and keeps it loaded; the close box (and
// Escape) runs OK and then unloads it, so its next use reads the files again.
class SetupDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SetupDialog)
public:
    explicit SetupDialog(SettingsController &controller, QWidget *parent = nullptr);

    // Loads the model when needed, selects `tab` (0 "File Types", 1 "Configuration";
    // -1 keeps the current one) and opens the dialog modally. Returns at once; finished()
    // tells when it is closed.
    void openModal(int tab = -1);

    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildFileTypesTab();
    QWidget *buildConfigurationTab();
    void render();
    void followCurrentEngine(int index);
    void ok();
    QCoro::Task<> createDirectory();

    SettingsController &m_ctrl;
    Setup &m_setup;

    QTabWidget *m_tabs = nullptr;
    std::array<QAbstractButton *, kMediaOptionCount> m_options{};
    QCheckBox *m_ftp = nullptr;
    QCheckBox *m_http = nullptr;
    QCheckBox *m_everyLink = nullptr;
    QPlainTextEdit *m_help = nullptr;
    QListView *m_engines = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_address = nullptr;
    QLineEdit *m_connections = nullptr;
    QToolBar *m_toolbar = nullptr;
    DirectoryPicker *m_picker = nullptr;
    QPushButton *m_newDir = nullptr;
    QPushButton *m_ok = nullptr;
};

} // namespace tunetrawl
