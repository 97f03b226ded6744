#pragma once

#include <QAbstractListModel>
#include <QFileDevice>
#include <QString>
#include <QStringView>
#include <QList>
#include <memory>

namespace tunetrawl {

// One item of the program's lists: caption, second text (the link or address),
// a 32-bit number (mark or checked flag), an icon slot index and the selected state.
struct ListItem
{
    QString caption;
    QString text2;
    qint32 number = 0;
    int icon = -1;
    bool selected = false;
};

// The list component behind every list of the program (results tree, work lists,
// verified sites, downloaded files, engines). It is also the Qt model its views show.
// Lookups by caption or by second text are O(1) on average.
class ItemList final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ItemList)
public:
    enum Role {
        Text2Role = Qt::UserRole + 1,
        NumberRole,
        IconIndexRole, // the icon slot index; the window maps it to a picture
        SelectedRole,
    };

    explicit ItemList(QObject *parent = nullptr);
    ~ItemList() override;

    int count() const;
    void clear();
    // Inserts before `position`; a position < 0 or > count() appends. Returns the new index.
    int insert(int position, QString caption, QString text2 = {}, qint32 number = 0, int icon = -1);
    int append(QString caption, QString text2 = {}, qint32 number = 0, int icon = -1);
    // A text as the second-text lookup hashes it: looked up and then appended, a text is
    // hashed once. Valid for this list only, while the text it was made from lives.
    class Text2Key final
    {
    public:
        QStringView text() const { return m_text; }

    private:
        friend class ItemList;
        Text2Key(QStringView text, quint64 hash) : m_text(text), m_hash(hash) {}
        QStringView m_text;
        quint64 m_hash;
    };
    Text2Key text2Key(QStringView text) const;

    // The same with a caption equal to one of the last few items' sharing its copy, so
    // that it costs no allocation (results repeat "Download" and the like by the thousand).
    // `key`, if given, is the key of a text equal to `text2`.
    int appendSharing(QStringView caption, QString text2, qint32 number, int icon,
                      const Text2Key *key = nullptr);
    // false when index is out of range
    bool remove(int index);

    // Between beginBatch() and the matching endBatch() (they nest), items appended reach
    // the model's views as one insertion at the end, so a burst of appends costs the views
    // one update. The list itself (count, finds, readers) sees every item at once; any
    // other change announces the pending items first.
    void beginBatch();
    void endBatch();
    // Holds a batch for its lifetime.
    class Batch final
    {
    public:
        explicit Batch(ItemList &list) : m_list(list) { m_list.beginBatch(); }
        ~Batch() { m_list.endBatch(); }
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        ItemList &m_list;
    };

    // Readers return an empty value (0, -1 for icon, false) for an index out of range;
    // writers ignore it.
    const ListItem &item(int index) const;
    QString caption(int index) const;
    QString text2(int index) const;
    qint32 number(int index) const;
    int icon(int index) const;
    bool isSelected(int index) const;
    void setCaption(int index, const QString &caption);
    void setText2(int index, const QString &text2);
    void setNumber(int index, qint32 number);
    void setIcon(int index, int icon);
    void setSelected(int index, bool selected);

    // -1 when none. The current item stays current while others are inserted or removed
    // (its index follows it); removing the current item leaves none current.
    int currentIndex() const;
    void setCurrentIndex(int index);
    void selectAll();
    void clearSelection();
    int selectedCount() const;

    // Index of the first item whose whole caption (second text) equals `text`, or -1.
    int findCaption(const QString &text) const;
    int findText2(const QString &text) const;
    int findCaption(QStringView text) const;
    int findText2(QStringView text) const;
    int findText2(const Text2Key &key) const;

    // The two display switches: views suspend repaints / refuse input while off.
    bool displaySwitch1() const;
    void setDisplaySwitch1(bool on);
    bool displaySwitch2() const;
    void setDisplaySwitch2(bool on);

    // Plain UTF-8 text, one item per line (format in README.md). Saving is atomic: on any
    // failure the previous file stays as it was.
    bool save(const QString &path) const;
    // The same, giving the file these permissions (for example owner-only for passwords).
    bool save(const QString &path, QFileDevice::Permissions permissions) const;
    // Replaces the contents with the lines that parse; false (contents kept) when the file
    // cannot be read, is not a regular file or is larger than MaxFileSize.
    bool load(const QString &path);
    // Why the last failed load or save failed, to be shown to the user.
    QString fileError() const;

    static constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

    // QAbstractListModel
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

Q_SIGNALS:
    void currentIndexChanged(int index);
    void displaySwitchesChanged();

private:
    // `text2Hash`: the second text's hash, if known.
    int insertItem(int position, ListItem item, const quint64 *text2Hash);
    // Announces the appended items the views have not been told about yet.
    void announcePending();
    // Whether row `index` is one the views already know.
    bool announced(int index) const;

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tunetrawl
