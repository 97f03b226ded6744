#pragma once

#include "platform/appstate.h"
#include "platform/mainview.h"
#include "platform/settingsstore.h"
#include "settings/settingscontroller.h"
#include "settings/setup.h"
#include "support/fakedialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using namespace tunetrawl;

// A program's worth of settings objects on a temporary store and application
// directory. restart() throws the objects away and builds them again on the same
// files, as a new run of the program would.
class SettingsFixture : public ::testing::Test
{
protected:
    QTemporaryDir tmp;

    QString appPath() const { return tmp.path() + QStringLiteral("/app/"); }
    QString iniPath() const { return tmp.filePath(QStringLiteral("config/TuneTrawl!.ini")); }
    QString enginePath() const { return appPath() + QStringLiteral("TuneTrawl.SRV"); }

    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<AppState> app;
    std::unique_ptr<MainView> view;
    std::unique_ptr<::Setup> setup;
    FakeDialogs dialogs;
    std::unique_ptr<SettingsController> ctrl;

    void SetUp() override
    {
        QDir().mkpath(appPath());
        restart();
    }

    void restart()
    {
        ctrl.reset();
        setup.reset();
        store = std::make_unique<SettingsStore>(iniPath());
        app = std::make_unique<AppState>();
        view = std::make_unique<MainView>();
        setup = std::make_unique<::Setup>();
        ctrl = std::make_unique<SettingsController>(
            *store, *app, *view, *setup, dialogs,
            AppPaths{appPath(), tmp.filePath(QStringLiteral("userdata")), QString()});
    }

    // The main window's start-up steps that this subsystem serves.
    StoredGeometry startUp()
    {
        ctrl->setDefaultDir();
        StoredGeometry g = ctrl->loadSettings();
        ctrl->enableAll(true);
        ctrl->restoreViewOption();
        return g;
    }

    void writeFile(const QString &path, const QByteArray &content)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }

    QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Raw stored text, bypassing the controller.
    QString stored(const char *key)
    {
        return SettingsStore(iniPath()).get(key, QStringLiteral("<absent>"));
    }
    void preset(const char *key, const char *value) { store->save(key, QString::fromUtf8(value)); }
};
