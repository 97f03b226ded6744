/*
 * Loads, edits and saves the setup dialog's engine list, which lives in Setup::engines() and in a
 * file in the application directory that AppState names, so that directory must be settled before
 * filePath is used. Each item's number is its checked flag and its icon is the picture for it;
 * setFlag and load keep the two in step. The edit fields mirror the current entry: click fills
 * them, commitEdit writes them back, so the current index must be a real entry or -1. newEngine
 * and deleteEngine call save, while toggle, markAll and commitEdit change only the list in memory.
 */
#include "settings/enginelist.h"

#include "platform/appstate.h"
#include "platform/textconv.h"
#include "settings/setup.h"

#include <QFileInfo>

namespace tunetrawl {

namespace {
// The maker's own search server; compared case-sensitively, so a renamed entry loses
// its protection.
const QString kMakerEntry = QStringLiteral("Corvane Laboratories");
}

EngineList::EngineList(Setup &setup, AppState &app) : m_setup(setup), m_app(app) {}

QString EngineList::filePath() const { return m_app.appDir + QLatin1String(kFileName); }

void EngineList::load()
{
    m_setup.setConnectionText(QString::number(m_app.connectionCount));
    ItemList &list = m_setup.engines();
    // Only a file that exists is reported as failing; a missing one fails quietly. Either way the
    // list is emptied, so half-read entries never remain.
    if (!list.load(filePath())) {
        if (QFileInfo::exists(filePath()))
            m_app.reportLoadFailure(filePath(), list.fileError());
        list.clear();
    }
    // The pictures in the file are not trusted; the flags decide.
    for (int i = 0; i < list.count(); ++i)
        list.setIcon(i, list.number(i) != 0 ? kTickedBox : kEmptyBox);
}

bool EngineList::save() const
{
    if (m_setup.engines().save(filePath()))
        return true;
    m_app.reportSaveFailure(filePath(), m_setup.engines().fileError());
    return false;
}

void EngineList::click(int index)
{
    ItemList &list = m_setup.engines();
    if (index < 0 || index >= list.count())
        return;
    list.clearSelection();
    list.setSelected(index, true);
    list.setCurrentIndex(index);
    m_setup.setEngineFieldsEnabled(true);
    m_setup.setEngineAddress(list.text2(index));
    m_setup.setEngineName(list.caption(index));
}

void EngineList::setFlag(int index, int flag)
{
    ItemList &list = m_setup.engines();
    list.setNumber(index, flag);
    list.setIcon(index, flag != 0 ? kTickedBox : kEmptyBox);
}

void EngineList::toggle()
{
    const int current = m_setup.engines().currentIndex();
    if (current < 0)
        return;
    // Any nonzero flag counts as checked and becomes 0; only 0 becomes 1.
    setFlag(current, m_setup.engines().number(current) != 0 ? 0 : 1);
}

void EngineList::commitEdit()
{
    // When toByte gives no value the previous count stays; the count is taken even when no entry
    // is current.
    if (const auto count = TextConv::toByte(m_setup.connectionText()))
        m_app.connectionCount = *count;
    ItemList &list = m_setup.engines();
    const int current = list.currentIndex();
    if (current < 0)
        return;
    list.setText2(current, m_setup.engineAddress());
    list.setCaption(current, m_setup.engineName());
}

void EngineList::newEngine()
{
    m_setup.setEngineAddress({});
    m_setup.setEngineName({});
    ItemList &list = m_setup.engines();
    // The new entry starts with empty name and address, flag 1 and the ticked picture, matching
    // what setFlag would give.
    const int index = list.append({}, {}, 1, kTickedBox);
    list.clearSelection();
    list.setSelected(index, true);
    list.setCurrentIndex(index);
    m_setup.setEngineFieldsEnabled(true);
    save();
}

void EngineList::deleteEngine()
{
    ItemList &list = m_setup.engines();
    const int current = list.currentIndex();
    // The maker's entry is recognised only by its caption.
    if (current < 0 || list.caption(current) == kMakerEntry)
        return;
    list.remove(current);
    // The edit fields still hold the removed entry; with nothing current, a later
    // commit cannot write them into a neighbour.
    list.clearSelection();
    list.setCurrentIndex(-1);
    save();
}

void EngineList::markAll(int mode)
{
    // Any other mode is ignored, so markAll(2) leaves every flag as it is.
    if (mode != 0 && mode != 1)
        return;
    for (int i = 0; i < m_setup.engines().count(); ++i)
        setFlag(i, mode);
}

} // namespace tunetrawl
