#pragma once

#include <QString>

namespace tunetrawl {

class AppState;
class Setup;

// The engine list of the setup dialog: Setup::engines() holds one item per engine
// (caption = name, text2 = address template, number = checked flag 1/0,
// icon = check picture 1 ticked / 0 empty) and is kept in "TuneTrawl.SRV" in the
// application directory.
class EngineList final
{
public:
    static constexpr int kEmptyBox = 0;
    static constexpr int kTickedBox = 1;
    static constexpr const char *kFileName = "TuneTrawl.SRV";

    EngineList(Setup &setup, AppState &app);

    QString filePath() const;

    // The connection field shows the count, then the list is read from its file (a missing file gives an empty list) and every picture follows its flag.
    void load();
    // false, and the failure reported to AppState, when the file could not be written; the
    // list in memory stays as it is.
    bool save() const;

    // Makes `index` the current and only highlighted entry and shows it in the
    // edit fields, as a click on it does.
    void click(int index);
    // Flips the current entry's flag (Space, double-click). Not written to the file.
    void toggle();
    // Takes the connection field into the connection count (no range check) and the
    // edit fields into the current entry. Not written to the file.
    void commitEdit();
    // Appends an empty, checked entry, makes it current and writes the file.
    void newEngine();
    // Removes the current entry, unless it is the maker's, and writes the file.
    void deleteEngine();
    // All (mode 1) or None (mode 0). Not written to the file.
    void markAll(int mode);

private:
    void setFlag(int index, int flag);

    Setup &m_setup;
    AppState &m_app;
};

} // namespace tunetrawl
